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
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> cases = {{0, 0xDE},   {1, 0xDD},   {2, 0xDC},
                                                                       {127, 0xDF}, {128, 0x5E}, {255, 0xDF}};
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
    EXPECT_EQ(Script.Inputs[0].Text,
              "Please enter a decimal number of bytes/pages to fill.  For mega devices it "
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

// The self-test against a small simulated part that takes every write.
class SelfTest : public SupportMenu {
protected:
    void SetUp() override {
        SupportMenu::SetUp();
        FreeLptDriver();
        ASSERT_EQ(::setenv("WENDRIX_LPT", "sim:ATtiny13", 1), 0);
        CreateLptDriver();
    }
};

TEST_F(SelfTest, RunsEveryStageInOrderAndCountsNoFailuresOnASoundPart) {
    StartIn("ATtiny13");
    Window->SetFuseWarnings(false);
    Window->ListBox1->clear();
    Action("Programming1")->trigger();
    std::vector<std::string> lines;
    int fuseWrites = 0;
    for (const std::string& line : Log()) {
        if (line.starts_with("Prep") || line.starts_with("Test"))
            lines.push_back(line.substr(0, line.rfind(" - ")));
        if (line.starts_with("Fuses: Programmed")) ++fuseWrites;
    }
    EXPECT_EQ(fuseWrites, 500);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Prep1: Clearing Flash & Erasing Device",
                         "Prep1: Complete",
                         "Test1: Verifying Flash is empty",
                         "Prep2: Paged Test File",
                         "Prep2: Complete",
                         "Test2: Programming Paged Test File",
                         "Prep3: Testing flash with 10 different random files",
                         "Prep3: Complete - 0 patterns failed, total of 0 bytes of invalid data",
                         "Prep4: Testing flash with data at start and end of flash",
                         "Prep4: Complete - total of 0 bytes of invalid data",
                         "Prep5: Testing EEPROM with 10 different random files",
                         "Prep5: Complete - 0 patterns failed, total of 0 bytes of invalid data",
                         "Prep6: Testing EEPROM with data at start and end of flash",
                         "Prep6: Complete - total of 0 bytes of invalid data",
                         "Prep7: Testing fuse writes with 500 tries",
                         "Prep7: Complete - 0 tries failed",
                     }));
    EXPECT_TRUE(Script.Boxes.empty());
    EXPECT_FALSE(Window->Busy());
}

// Erases and writes nothing; its verifies fail as told, marking a few addresses failed.
class TFailingProgrammer : public TISPProgrammer {
public:
    void ChipErase() override {}
    void ProgramFlash(THexList&) override {}
    void ProgramEEPROM(THexList&) override {}
    void VerifyFlash(THexList& buffer, bool flag) override {
        if (flag ? FailErasedVerify : ++FlashVerifies > PassingFlashVerifies) Fail(buffer, 3);
    }
    void VerifyEEPROM(THexList& buffer, bool) override { Fail(buffer, 2); }
    void ProgramFuses(std::uint8_t, bool) override { throw EVerifyError("Fuse verify failed"); }

    bool FailErasedVerify = false;
    int PassingFlashVerifies = 1; // the paged test image passes
    int FlashVerifies = 0;

private:
    // `count` addresses exactly failed, one more failed and read, which is not counted.
    static void Fail(THexList& buffer, std::uint32_t count) {
        for (std::uint32_t a = 0; a < count; ++a)
            buffer.SetStatus(a, ps_failed);
        buffer.SetStatus(count, ps_failed | ps_read);
        throw EVerifyError("Verify failed");
    }
};

class SelfTestFailures : public SupportMenu {
protected:
    TFailingProgrammer& Fake() {
        StartIn("ATmega128");
        Window->SetFuseWarnings(false);
        Window->SetPopUpWarnings(false);
        Window->Programmer = std::make_unique<TFailingProgrammer>();
        Window->Programmer->SetHardwareName("HALVEX");
        Window->ListBox1->clear();
        return static_cast<TFailingProgrammer&>(*Window->Programmer);
    }
    // The stages' counts, without their times.
    std::vector<std::string> Reports() const {
        std::vector<std::string> lines;
        for (const std::string& line : Log())
            if (line.starts_with("Prep") && (line.find(" failed") != std::string::npos ||
                                             line.find(" invalid data") != std::string::npos))
                lines.push_back(line.substr(0, line.rfind(" - ")));
        return lines;
    }
};

TEST_F(SelfTestFailures, CountsFailedPatternsBytesAndTries) {
    Fake();
    Action("Programming1")->trigger();
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "Prep3: Complete - 10 patterns failed, total of 30 bytes of invalid data",
                             "Prep4: Complete - total of 3 bytes of invalid data",
                             "Prep5: Complete - 10 patterns failed, total of 20 bytes of invalid data",
                             "Prep6: Complete - total of 2 bytes of invalid data",
                             "Prep7: Complete - 500 tries failed",
                         }));
    EXPECT_TRUE(Script.Boxes.empty());
    EXPECT_FALSE(Window->Busy());
}

TEST_F(SelfTestFailures, AFailedEraseOrPagedImageEndsTheTestWithABox) {
    struct TCase {
        bool FailErase;
        std::string Message;
    };
    for (const TCase& c : {TCase{true, "Test1: Failed - Device would not erase, cannot continue"},
                           TCase{false, "Test2: Failed - Verification of Page File failed"}}) {
        Script.Boxes.clear();
        TFailingProgrammer& fake = Fake();
        fake.FailErasedVerify = c.FailErase;
        fake.PassingFlashVerifies = 0;
        Action("Programming1")->trigger();
        ASSERT_EQ(Script.Boxes.size(), 1u) << c.Message;
        EXPECT_EQ(Script.Boxes[0].Text, c.Message);
        EXPECT_EQ(Script.Boxes[0].Icon, TBoxIcon::None);
        EXPECT_EQ(LastLog(), c.Message);
        EXPECT_TRUE(Reports().empty()) << c.Message;
        EXPECT_FALSE(Window->Busy());
        Window.reset();
    }
}

} // namespace
