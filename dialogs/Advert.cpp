#include "dialogs/Advert.h"

#include "dialogs/FitFont.h"
#include "dialogs/JpegDecode.h"
#include "dialogs/ProgramFonts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

#include <cstring>
#include <utility>

namespace {

constexpr char BannerResource[] = ":/advert/advert_banner.jpg";
constexpr char PhotoResource[] = ":/advert/advert_photo.jpg";

// Around the memo's text; it fits the seven points and their blank lines at 12 px.
constexpr int MemoMargin = 1;

constexpr const char* SellingPoints[] = {
    "Same easy to use interface",
    "Much, much faster",
    "Auto ISP speed setting",
    "Device Signature match",
    "Windows 7 support",
    "64-bit Windows  support",
    "Future Proof",
};

QByteArray ReadResource(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A null pixmap when the data is no picture.
QPixmap PixmapFromJpeg(const QByteArray& data) {
    const auto picture = DecodeJpeg(
        {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())});
    if (!picture) return {};
    QImage image(picture->Width, picture->Height, QImage::Format_RGB888);
    const auto stride = static_cast<std::size_t>(picture->Width) * 3;
    for (int y = 0; y < picture->Height; ++y)
        std::memcpy(image.scanLine(y), picture->Pixels.data() + stride * static_cast<std::size_t>(y), stride);
    return QPixmap::fromImage(image);
}

// Without Tahoma's files its stand-in draws (UseProgramFonts).
QFont Tahoma(int pixels, bool bold) {
    QFont font;
    font.setFamilies({QString::fromLatin1(TahomaFace)});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

bool DialogOpen() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<const QDialog*>(window) && window->isVisible()) return true;
    return false;
}

// The places were made for Tahoma's metrics; a face that stands in for it is sized to them.
void FitToPlace(QWidget& control, const QStringList& lines, QSize room) {
    control.setFont(FitFont(control.font(), lines, room));
}

// Drawn at its natural size from the top left, clipped to the box.
QLabel* NewPicture(QWidget* parent, const char* name, const QByteArray& data) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(PixmapFromJpeg(data));
    return picture;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TForm2::TForm2(QWidget* parent) : TForm2(ReadResource(BannerResource), ReadResource(PhotoResource), parent) {}

TForm2::TForm2(const QByteArray& banner, const QByteArray& photo, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      OpenPage([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Pirox ISP Programmers"));
    setFixedSize(455, 399);
    setFont(Tahoma(11, false));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = NewPicture(this, "Image1", banner);
    Image1->setGeometry(25, 8, 313, 65);

    Label1 = new QLabel(QStringLiteral("Why not upgrade to USB?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(Tahoma(16, true));
    Label1->setGeometry(25, 104, 208, 19);
    FitToPlace(*Label1, {Label1->text()}, Label1->size());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFont(Tahoma(12, true));
    QStringList lines;
    for (const char* point : SellingPoints) {
        if (!lines.isEmpty()) lines << QString();
        lines << QString::fromLatin1(point);
    }
    Memo1->document()->setDocumentMargin(MemoMargin);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Memo1->setGeometry(48, 144, 185, 193);
    // A little room for the cursor width the layout keeps at the wrap edge.
    FitToPlace(*Memo1, lines, Memo1->size() - QSize(2 * MemoMargin + 4, 2 * MemoMargin));

    Image2 = NewPicture(this, "Image2", photo);
    Image2->setGeometry(239, 88, 217, 249);
    Image2->installEventFilter(this);

    LinkLabel11 = new QLabel(QStringLiteral("See Halvex-U online"), this);
    LinkLabel11->setObjectName(QStringLiteral("LinkLabel11"));
    QFont linkFont = Tahoma(13, false);
    linkFont.setUnderline(true);
    LinkLabel11->setFont(linkFont);
    QPalette navy = LinkLabel11->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    LinkLabel11->setPalette(navy);
    LinkLabel11->setCursor(Qt::PointingHandCursor);
    LinkLabel11->setGeometry(48, 343, 120, 16);
    FitToPlace(*LinkLabel11, {LinkLabel11->text()}, LinkLabel11->size());
    LinkLabel11->installEventFilter(this);

    Button2 = NewButton(this, "Button2", "Halvex-U");
    Button2->setGeometry(260, 343, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &TForm2::LinkLabel11Click);

    Button1 = NewButton(this, "Button1", "Continue");
    Button1->setGeometry(341, 343, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    move(screen()->availableGeometry().center() - rect().center());
}

void TForm2::Button1Click() {
    hide();
}

void TForm2::LinkLabel11Click() {
    OpenPage(QUrl(QString::fromLatin1(ProductPageUrl)));
}

// Every window's showing and hiding passes here while the advert is shown.
void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
    KeepOnTop(!DialogOpen());
}

void TForm2::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

// Told to the window system directly: changing the widget's flags would hide and show it again.
void TForm2::KeepOnTop(bool on) {
    overrideWindowFlags(windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, on);
}

// The photo and the link act on a left click released over them, as buttons do.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QDialog*>(watched))
        KeepOnTop(!DialogOpen());
    if ((watched == Image2 || watched == LinkLabel11) && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* control = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && control->rect().contains(mouse->position().toPoint())) {
            LinkLabel11Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
