// The fuse page scrolls in its box: the wheel over a choice list the user has not focused leaves
// the choice as it was and goes on to the box; a focused list takes it.

#include "MainWindowRig.h"

#include "fuses/BaseFusePage.h"

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class FusePageWheel : public MainWindowRig {
protected:
    // One notch down over the middle of `choice`; whether the list took it.
    static bool WheelDown(QComboBox& choice) {
        const QPointF middle = QRectF(choice.rect()).center();
        QWheelEvent wheel(middle, choice.mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&choice, &wheel);
        return wheel.isAccepted();
    }

    // The window started on ATmega163's fuse page; the page's first choice list, set to its first
    // entry; none when the page has no list of two entries or more.
    QComboBox* FirstChoiceOfThePage() {
        Start();
        Pick(Window->DeviceSelector, "ATmega163");
        Window->PageControl1->setCurrentWidget(Window->FuseSheet);
        QCoreApplication::processEvents();
        auto* choice = Window->FusePage()->findChild<QComboBox*>();
        if (!choice || choice->count() < 2) return nullptr;
        choice->setCurrentIndex(0);
        return choice;
    }
};

} // namespace

TEST_F(FusePageWheel, AnUnfocusedChoiceListPassesTheWheelOnAndKeepsItsChoice) {
    QComboBox* const choice = FirstChoiceOfThePage();
    ASSERT_NE(choice, nullptr);
    // Were the wheel to give the focus, the list would take it after all.
    EXPECT_EQ(choice->focusPolicy(), Qt::StrongFocus);

    EXPECT_FALSE(WheelDown(*choice));
    EXPECT_EQ(choice->currentIndex(), 0);
}

TEST_F(FusePageWheel, AFocusedChoiceListTakesTheWheel) {
    QComboBox* const choice = FirstChoiceOfThePage();
    ASSERT_NE(choice, nullptr);
    choice->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(choice->hasFocus());

    EXPECT_TRUE(WheelDown(*choice));
    EXPECT_EQ(choice->currentIndex(), 1);
}
