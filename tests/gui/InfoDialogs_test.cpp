#include "dialogs/InfoForm.h"
#include "dialogs/ProgrammerInfoDialog.h"

#include "dialogs/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QPushButton* ButtonOf(const QWidget* form, const char* name) {
    return form->findChild<QPushButton*>(name);
}

// Shows the information dialog, copies it while it is up and closes it; the clipboard's text.
std::string CopiedInformation(const std::string& software, const std::string& firmware,
                              const std::vector<std::string>& lines) {
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        auto* form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(FromQ(form->windowTitle()), "ISP Information");
        ButtonOf(form, "Button2")->click();
        EXPECT_TRUE(form->isVisible());
        ButtonOf(form, "Button1")->click();
    });
    RunISPInformation(nullptr, software, firmware, lines);
    return FromQ(QGuiApplication::clipboard()->text());
}

} // namespace

TEST(ISPInformation, CopyGivesTheHeaderLinesThenEachAdditionalLine) {
    EXPECT_EQ(CopiedInformation("1.2", "3.4", {}), "ISP Information\r\n"
                                                   "ISP Software Revision: 1.2\r\n"
                                                   "ISP Firmware Revision: 3.4\r\n"
                                                   "Additional Information:\r\n");
    EXPECT_EQ(CopiedInformation("S\xB5", "", {"Clock 4 MHz", "", "Vcc 5.0V"}),
              "ISP Information\r\n"
              "ISP Software Revision: S\xB5\r\n"
              "ISP Firmware Revision: \r\n"
              "Additional Information:\r\n"
              "Clock 4 MHz\r\n"
              "\r\n"
              "Vcc 5.0V\r\n");
}

TEST(ISPInformation, FormShowsTheValuesGiven) {
    TFISPStat form;
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_EQ(FromQ(form.findChild<QLabel*>("SoftRev")->text()), "<b>1</b>");
        EXPECT_EQ(form.findChild<QLabel*>("SoftRev")->textFormat(), Qt::PlainText);
        EXPECT_EQ(FromQ(form.findChild<QLabel*>("FirmRev")->text()), "2");
        const auto* lines = form.findChild<QListWidget*>("AddInfo");
        ASSERT_EQ(lines->count(), 1);
        EXPECT_EQ(FromQ(lines->item(0)->text()), "one");
        EXPECT_TRUE(ButtonOf(&form, "Button1")->isDefault());
        ButtonOf(&form, "Button1")->click();
    });
    form.Execute("<b>1</b>", "2", {"one"});
}

TEST(ISPInformation, EnterClicksTheFocusedButtonElseClose) {
    QGuiApplication::clipboard()->clear();
    TFISPStat form;
    QTimer::singleShot(0, &form, [&form] {
        QPushButton* copy = ButtonOf(&form, "Button2");
        copy->setFocus();
        QTest::keyClick(copy, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(FromQ(QGuiApplication::clipboard()->text()).substr(0, 15), "ISP Information");
        auto* lines = form.findChild<QListWidget*>("AddInfo");
        lines->setFocus();
        QTest::keyClick(lines, Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
        if (form.isVisible()) ButtonOf(&form, "Button1")->click();
    });
    form.Execute("1", "2", {"one"});
}

TEST(PrintStatusD, InformationFormCopiesItsText) {
    TPrintStatusD form;
    EXPECT_EQ(FromQ(form.windowTitle()), "Information");
    EXPECT_FALSE(form.isVisible());
    form.findChild<QPlainTextEdit*>("Memo")->setPlainText("a\nb");
    EXPECT_EQ(FromQ(ButtonOf(&form, "CopyButton")->text()), "Copy to Clipboard");
    EXPECT_EQ(FromQ(ButtonOf(&form, "CloseButton")->text()), "Close");
    ButtonOf(&form, "CopyButton")->click();
    EXPECT_EQ(FromQ(QGuiApplication::clipboard()->text()), "a\nb");
}
