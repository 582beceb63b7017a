// Paint time of one screen of the hex view for a small and a large buffer, side by side in one run.
// The view draws only its visible lines, so the ratio should stay near 1 whatever the buffer size.
#include "bench/QuickMode.h"
#include "dialogs/HexWindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>

namespace {

double PaintSeconds(THexWindow& window, QImage& image) {
    const auto start = std::chrono::steady_clock::now();
    QPainter painter(&image);
    window.PaintBuffer(painter);
    painter.end();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Fill(THexList& buffer, std::uint32_t size) {
    buffer.SetSize(size);
    for (std::uint32_t a = 0; a < size; ++a) {
        buffer.SetValue(a, static_cast<std::uint8_t>(a * 7));
        buffer.SetStatus(a, a % 3 ? ps_verified : ps_failed);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    THexList small, large;
    Fill(small, 1024);
    Fill(large, 256 * 1024);
    THexWindow smallView, largeView;
    for (THexWindow* view : {&smallView, &largeView}) {
        view->resize(720, 600);
        view->show();
    }
    smallView.SetData(&small);
    largeView.SetData(&large);
    largeView.ScrollTo(TScrollCode::ThumbPosition, 8000, false);
    QImage image(smallView.size(), QImage::Format_RGB32);

    // Alternating paints, after a warm-up of both, so that caches and clock drift favour neither.
    const bool quick = QuickMode(argc, argv);
    const int warmUp = quick ? 0 : 30, rounds = quick ? 1 : 300;
    double smallTime = 0, largeTime = 0;
    for (int i = 0; i < warmUp + rounds; ++i) {
        const double s = PaintSeconds(smallView, image);
        const double l = PaintSeconds(largeView, image);
        if (i < warmUp) continue;
        smallTime += s;
        largeTime += l;
    }

    std::printf("hex view, %d lines per screen, %d paints each\n", smallView.View().VisibleLast() + 1,
                rounds);
    std::printf("  1 KB buffer:   %8.3f ms per paint\n", smallTime * 1000 / rounds);
    std::printf("  256 KB buffer: %8.3f ms per paint\n", largeTime * 1000 / rounds);
    std::printf("  ratio 256 KB / 1 KB: %.2f (near 1: only the visible lines are drawn)\n",
                largeTime / smallTime);
    return 0;
}
