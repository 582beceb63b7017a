// The window on the screens it runs on: it opens inside the screen's available area, keeps its size
// when pages change, and on a laptop and a netbook screen shows every control of every fuse page
// family, the page's own controls by scrolling its box.

#include "FontScope.h"
#include "MainWindowRig.h"
#include "OffscreenScreens.h"

#include "fuses/BaseFusePage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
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

    // Each control of the page, on each of its tabs, comes wholly into view when scrolled to (one
    // larger than the view fills it): into the view of the page's box and of every box inside the
    // page that holds it.
    void ExpectEveryPageControlInView(const std::string& what) const {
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
                    // Innermost first: an outer box scrolls to where the inner one put the control.
                    std::vector<QScrollArea*> boxes;
                    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
                        if (auto* box = qobject_cast<QScrollArea*>(up)) boxes.push_back(box);
                    for (QScrollArea* box : boxes)
                        box->ensureWidgetVisible(control, 0, 0);
                    for (const QScrollArea* box : boxes) {
                        const QRect view = GlobalRect(*box->viewport());
                        const QRect rect = GlobalRect(*control);
                        EXPECT_EQ(view.intersected(rect).size(), rect.size().boundedTo(view.size()))
                            << what << ", tab " << index << ": " << Name(*control);
                    }
                }
            }
        }
    }
};

// A device of each fuse page family.
constexpr const char* PageDevices[] = {"ATmega128", "AT90S1200", "ATmega103", "ATtiny12",
                                       "AT90S4433", "AT90S8535", "ATmega163"};

} // namespace

TEST_F(MainScreen, OnALaptopAndANetbookScreenEveryControlOfEachFusePageFamilyIsOnScreen) {
    for (const QRect& screen : {LaptopScreen, NetbookScreen}) {
        for (const double scale : FontScales) {
            const TFontScope font(scale);
            Start("", screen.topLeft() + QPoint(40, 30));
            ASSERT_EQ(Window->screen()->availableGeometry(), screen);
            const QSize opened = Window->size();
            ExpectWindowInside(screen, "opened");
            for (const char* device : PageDevices) {
                const std::string what = std::string(device) + " at " + std::to_string(scale) + " on " +
                                         std::to_string(screen.width()) + " x " + std::to_string(screen.height());
                Pick(Window->DeviceSelector, device);
                Window->PageControl1->setCurrentWidget(Window->FuseSheet);
                QCoreApplication::processEvents();
                EXPECT_EQ(Window->size(), opened) << what;
                ExpectWindowInside(screen, what);
                ExpectEveryPageControlInView(what);
            }
            Window.reset();
        }
    }
}

// The side tabs of a page stay whole in the view of the page's box, at either end of the page.
TEST_F(MainScreen, TheSideTabsOfALongPageStayInView) {
    for (const double scale : FontScales) {
        const TFontScope font(scale);
        Start("", NetbookScreen.topLeft() + QPoint(40, 30));
        Pick(Window->DeviceSelector, "ATmega128");
        Window->PageControl1->setCurrentWidget(Window->FuseSheet);
        QCoreApplication::processEvents();
        const QTabWidget* pages = Window->FusePage()->findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        QList<QScrollArea*> boxes = Window->FusePage()->findChildren<QScrollArea*>();
        boxes.push_back(Window->FusesScrollBox);
        for (const bool atEnd : {false, true}) {
            for (QScrollArea* box : boxes)
                for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()})
                    bar->setValue(atEnd ? bar->maximum() : 0);
            EXPECT_TRUE(GlobalRect(*Window->FusesScrollBox->viewport()).contains(GlobalRect(*pages->tabBar())))
                << scale << (atEnd ? " at the end" : " at the top");
        }
        Window.reset();
    }
}

// The last device's page was left scrolled to its end; the next one opens at its top.
TEST_F(MainScreen, AFusePageOpenedAfterAScrolledOneStartsAtItsTop) {
    const TFontScope font(FontScales[1]);
    Start();
    QScrollArea& box = *Window->FusesScrollBox;
    // The switch shows the flash page; the fuse page's box lays out only while it shows.
    const auto showFuses = [this] {
        Window->PageControl1->setCurrentWidget(Window->FuseSheet);
        QCoreApplication::processEvents();
    };
    Pick(Window->DeviceSelector, "ATmega163");
    showFuses();
    // Three devices with the one page that is longer than the box at this font.
    for (const char* device : {"ATmega323", "ATmega161"}) {
        SCOPED_TRACE(device);
        for (QScrollBar* bar : {box.horizontalScrollBar(), box.verticalScrollBar()})
            bar->setValue(bar->maximum());
        ASSERT_GT(box.verticalScrollBar()->value(), 0);
        Pick(Window->DeviceSelector, device);
        showFuses();
        EXPECT_GT(box.verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(Window->FusePage()->mapTo(box.viewport(), QPoint(0, 0)), QPoint(0, 0));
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
