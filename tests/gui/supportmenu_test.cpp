#include "MainWindowRig.h"

#include "dialogs/HexWindow.h"
#include "mainwindow/TestPatterns.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class SupportMenu : public MainWindowRig {
protected:
    void StartIn(const std::string& device) {
        Store("ENVIRONMENT", "LASTDEVICE", device);
        Start();
        // The run's generator as it stands at program start.
        RandSeed = 0;
    }
    QAction* Action(const char* name) const { return Window->findChild<QAction*>(name); }
    bool Enabled(const char* name) const {
        Window->RunUpdates();
        return Action(name)->isEnabled();
    }
    THexList& Flash() const { return Window->Project->FlashBuffer; }
    THexList& EEPROM() const { return Window->Project->EEPROMBuffer; }
    // Addresses below `end` holding anything but FFh.
    static std::uint32_t Written(const THexList& buffer, std::uint32_t end) {
        std::uint32_t count = 0;
        for (std::uint32_t a = 0; a < end; ++a)
            if (buffer.GetValue(a) != 0xFF) ++count;
        return count;
    }
    static bool AllTestBytes(const THexList& buffer) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            if (buffer.GetValue(a) == 0x00 || buffer.GetValue(a) == 0xFF) return false;
        return true;
    }
};

TEST_F(SupportMenu, MenuHoldsTheTestCommandsInOrder) {
    StartIn("ATmega128");
    QStringList items;
    for (const QAction* item : Window->Test1->actions()) {
        items << item->text();
        if (item->menu())
            for (const QAction* sub : item->menu()->actions())
                items << "  " + sub->text();
    }
    EXPECT_EQ(items, (QStringList{"Generate Test Files", "  Random Data", "  Generate Paged Test File",
                                  "  Fill With X Pages of Data", "Build Tools", "  Encode File",
                                  "  Copy device list to clipboard.", "Test Routines", "  Programming",
                                  "  New 'Z' command", "USBconfig"}));
}

TEST_F(SupportMenu, BufferCommandsWaitForTheRunningOperationAndPagesNeedAPagedDevice) {
    StartIn("AT90S8515");
    EXPECT_TRUE(Enabled("RandomData1"));
    EXPECT_FALSE(Enabled("PageFile"));
    Pick(Window->DeviceSelector, "ATmega8");
    EXPECT_TRUE(Enabled("PageFile"));
    Window->SetBusy(true);
    for (const char* name : {"RandomData1", "PageFile", "FillWithXPagesofData1", "Programming1"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled("Copydevicelisttoclipboard1"));
    Window->SetBusy(false);
}

TEST_F(SupportMenu, RandomDataFollowsTheProgramsGeneratorAndNeverWritesZeroOrFF) {
    StartIn("ATmega8");
    Flash().SetStatus(3, ps_verified);
    Action("RandomData1")->trigger();
    const std::vector<std::uint8_t> expected = {0xA5, 0x08, 0xDB, 0x33, 0x45, 0xAB};
    for (std::uint32_t a = 0; a < expected.size(); ++a)
        EXPECT_EQ(Flash().GetValue(a), expected[a]) << a;
    EXPECT_EQ(Flash().GetStatus(3), ps_verified); // data only
    EXPECT_EQ(Flash().GetStatus(4), ps_normal);
    EXPECT_TRUE(AllTestBytes(Flash()));
    EXPECT_TRUE(AllTestBytes(EEPROM()));
    // The sequence goes on: a second run writes other bytes.
    Action("RandomData1")->trigger();
    EXPECT_NE(Flash().GetValue(0), 0xA5);
    EXPECT_TRUE(Script.Boxes.empty());
}

TEST_F(SupportMenu, PageMarkersInvertThePageNumberPlusOne) {
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> cases = {
        {0, 0xDE}, {1, 0xDD}, {2, 0xDC}, {127, 0xDF}, {128, 0x5E}, {255, 0xDF}};
    for (const auto& [index, marker] : cases)
        EXPECT_EQ(PageMarker(index), marker) << index;
}

TEST_F(SupportMenu, PagedTestFileStopsSilentlyAtTheFirstAddressBeyondTheBuffer) {
    StartIn("ATmega8"); // 64-byte pages, 8192 bytes
    const std::size_t logLines = Log().size();
    Action("PageFile")->trigger();
    EXPECT_EQ(Flash().GetValue(0), 0x00);
    EXPECT_EQ(Flash().GetValue(63), 0xDE);
    EXPECT_EQ(Flash().GetValue(65), 0x01);
    EXPECT_EQ(Flash().GetValue(126), 0xDD);
    EXPECT_EQ(Flash().GetValue(8190), 0x7E);
    EXPECT_EQ(Flash().GetValue(8001), PageMarker(126));
    // Page 127's marker would go to 8064: its first write (8255) failed first.
    EXPECT_EQ(Flash().GetValue(8064), 0xFF);
    EXPECT_TRUE(Script.Boxes.empty());
    EXPECT_EQ(Log().size(), logLines);
}

TEST_F(SupportMenu, FillWithXPagesCountsPagesOnPagedDevicesAndBytesOtherwise) {
    StartIn("ATmega16"); // 128-byte pages
    Script.Typed = {"2"};
    Action("FillWithXPagesofData1")->trigger();
    ASSERT_EQ(Script.Inputs.size(), 1u);
    EXPECT_EQ(Script.Inputs[0].Caption, "Please enter number of bytes/pages to fill");
    EXPECT_EQ(Script.Inputs[0].Text, "Please enter a decimal number of bytes/pages to fill.  For mega devices it "
                                     "will expect pages|");
    EXPECT_EQ(Written(Flash(), 256), 256u);
    EXPECT_EQ(Written(Flash(), Flash().Size()), 256u);
    EXPECT_TRUE(AllTestBytes(EEPROM()));

    Pick(Window->DeviceSelector, "AT90S8515"); // 8192 bytes, no pages
    Script.Typed = {"10000"};
    Action("FillWithXPagesofData1")->trigger();
    EXPECT_TRUE(AllTestBytes(Flash()));
    EXPECT_TRUE(Script.Boxes.empty());
}

TEST_F(SupportMenu, FillWithXPagesRefusesATextThatIsNoNumberAndAZeroFillsOnlyTheEEPROM) {
    StartIn("ATmega16");
    for (const char* answer : {"abc", "", "2x"}) {
        Script.Typed = {answer};
        Action("FillWithXPagesofData1")->trigger();
    }
    ASSERT_EQ(Script.Boxes.size(), 3u);
    EXPECT_EQ(Script.Boxes[0].Text, "Please enter a decimal numer");
    EXPECT_EQ(Script.Boxes[0].Icon, TBoxIcon::Error);
    Action("FillWithXPagesofData1")->trigger(); // cancelled
    EXPECT_EQ(Written(Flash(), Flash().Size()) + Written(EEPROM(), EEPROM().Size()), 0u);

    for (const char* answer : {"0", "-3"}) {
        Script.Typed = {answer};
        Action("FillWithXPagesofData1")->trigger();
        EXPECT_EQ(Written(Flash(), Flash().Size()), 0u) << answer;
        EXPECT_TRUE(AllTestBytes(EEPROM())) << answer;
    }
}

TEST_F(SupportMenu, DeviceListGoesToTheClipboardSortedOneNamePerCrLfLine) {
    StartIn("ATmega128");
    Action("Copydevicelisttoclipboard1")->trigger();
    const std::string text = FromQ(QGuiApplication::clipboard()->text());
    std::string expected;
    for (const std::string& name : DeviceList->NamesForKind(0x02))
        expected += name + "\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 72);
    EXPECT_TRUE(text.starts_with("AT90CAN128\r\n")) << text.substr(0, 40);
    EXPECT_EQ(text.find("ATtiny28\r\n"), std::string::npos);
}

TEST_F(SupportMenu, NewZCommandEndsInTheAbstractError) {
    StartIn("ATmega128");
    Action("NewZcommand1")->trigger();
    EXPECT_EQ(LastLog(), "Error: Abstract Error");
    ASSERT_FALSE(Script.Boxes.empty());
    EXPECT_EQ(Script.Boxes[0].Text, "Abstract Error.");
    EXPECT_FALSE(Window->Busy());
}

} // namespace
