// The window on the screens it runs on: it opens inside the screen's available area, keeps its size
// when pages change, and on a laptop screen shows every control of every fuse page family, the page's
// own controls by scrolling its box.

#include "FontScope.h"
#include "MainWindowRig.h"
#include "OffscreenScreens.h"

#include "fuses/BaseFusePage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

class MainScreen : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), LaptopScreen)
            << "the tests' own screens are the offscreen platform's (gui_main)";
    }

    static QRect GlobalRect(const QWidget& widget) {
        return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
    }
    static std::string Name(const QWidget& widget) {
        return widget.metaObject()->className() + std::string(" ") + FromQ(widget.objectName());
    }

    // The window inside `area`, and every widget that shows inside the window; the fuse page's own
    // controls are ExpectEveryPageControlInView's.
    void ExpectWindowInside(const QRect& area, const std::string& what) const {
        EXPECT_TRUE(area.contains(Window->frameGeometry())) << what;
        const QRect window = GlobalRect(*Window);
        const QWidget* viewport = Window->FusesScrollBox->viewport();
        for (const QWidget* widget : Window->findChildren<QWidget*>()) {
            if (widget->isWindow() || !widget->isVisible() || viewport->isAncestorOf(widget)) continue;
            EXPECT_TRUE(window.contains(GlobalRect(*widget))) << what << ": " << Name(*widget);
        }
    }

    // Each control of the page, on each of its tabs, comes wholly into the box's view when scrolled to.
    void ExpectEveryPageControlInView(const std::string& what) const {
        QScrollArea& box = *Window->FusesScrollBox;
        TBaseFuseForm& page = *Window->FusePage();
        QList<QTabWidget*> tabs = page.findChildren<QTabWidget*>();
        if (tabs.empty()) tabs.push_back(nullptr);
        for (QTabWidget* pages : tabs) {
            for (int index = 0; index < (pages ? pages->count() : 1); ++index) {
                if (pages) pages->setCurrentIndex(index);
                QCoreApplication::processEvents();
                for (QWidget* control : page.findChildren<QWidget*>()) {
                    // A tab widget holds controls; its tab bar is the control.
                    const bool isControl =
                        (control->focusPolicy() != Qt::NoFocus || qobject_cast<QLabel*>(control)) &&
                        !qobject_cast<QTabWidget*>(control);
                    if (!isControl || !control->isVisible()) continue;
                    box.ensureWidgetVisible(control, 0, 0);
                    EXPECT_TRUE(GlobalRect(*box.viewport()).contains(GlobalRect(*control)))
                        << what << ", tab " << index << ": " << Name(*control);
                }
            }
        }
    }
};

// A device of each fuse page family.
constexpr const char* PageDevices[] = {"ATmega128", "AT90S1200", "ATmega103", "ATtiny12",
                                       "AT90S4433", "AT90S8535", "ATmega163"};

} // namespace

TEST_F(MainScreen, OnALaptopScreenEveryControlOfEachFusePageFamilyIsOnScreen) {
    for (const double scale : FontScales) {
        const TFontScope font(scale);
        Start();
        const QSize opened = Window->size();
        ExpectWindowInside(LaptopScreen, "opened");
        for (const char* device : PageDevices) {
            const std::string what = std::string(device) + " at " + std::to_string(scale);
            Pick(Window->DeviceSelector, device);
            Window->PageControl1->setCurrentWidget(Window->FuseSheet);
            QCoreApplication::processEvents();
            EXPECT_EQ(Window->size(), opened) << what;
            ExpectWindowInside(LaptopScreen, what);
            ExpectEveryPageControlInView(what);
        }
        Window.reset();
    }
}

// The size the window asks for is more than a netbook screen has.
TEST_F(MainScreen, OnASmallerScreenTheWindowOpensInsideIt) {
    Window = std::make_unique<TMain>();
    Window->move(NetbookScreen.topLeft() + QPoint(40, 30));
    Window->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->screen()->availableGeometry(), NetbookScreen);
    ExpectWindowInside(NetbookScreen, "opened");
}

// The window is fitted to the screen when it opens and once more when the desktop's frame becomes
// known; a move the user makes afterwards is left as it is.
TEST_F(MainScreen, AWindowTheUserMovesPartlyOffTheScreenStaysThere) {
    Start();
    const QPoint placed(LaptopScreen.right() - 200, 300);
    Window->move(placed);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->pos(), placed);
}
