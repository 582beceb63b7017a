#include "HostileFiles.h"
#include "LongName.h"
#include "MainWindowRig.h"
#include "TypedFileBox.h"
#include "WhenShown.h"

#include "dialogs/AutoProgramDialog.h"
#include "dialogs/HexWindow.h"
#include "dialogs/LoadConfigForm.h"
#include "dialogs/QtPath.h"
#include "dialogs/SerialNumbers.h"
#include "fuses/BaseFusePage.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Answers the project dialogs and records every box.
class TProjectPrompts : public TPrompts {
public:
    void Message(const std::string&, const std::string& text, TBoxIcon) override { Boxes.push_back(text); }
    bool Confirm(const std::string&, const std::string&, TBoxButtons, TBoxIcon) override { return false; }
    bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileName(TFileDialog& dialog) override {
        Asked.push_back(dialog);
        if (!OpenAnswer) return false;
        dialog.FileName = *OpenAnswer;
        return true;
    }
    bool SaveFileName(TFileDialog& dialog) override {
        Asked.push_back(dialog);
        if (!SaveAnswer) return false;
        dialog.FileName = *SaveAnswer;
        return true;
    }
    void Beep() override {}

    std::vector<std::string> Boxes;
    std::vector<TFileDialog> Asked;
    std::optional<std::string> OpenAnswer;
    std::optional<std::string> SaveAnswer;
};

const char* const FlashHex = ":0400000001020304F2\r\n:00000001FF\r\n";
const char* const EEPROMHex = ":02000000AABB99\r\n:00000001FF\r\n";

// Writes past the first `bytes` of a file fail as on a full disk, while it lives.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, Old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

// Everything of the store, to show that a refused project changed nothing.
std::vector<std::string> StoreText(const TISPSettings& store) {
    std::vector<std::string> lines;
    for (const TSetting& entry : store.Entries())
        lines.push_back(std::to_string(entry.Group) + " [" + entry.Section + "] " + entry.Key + "=" +
                        entry.Value.Text());
    return lines;
}

std::string GroupValue(const TISPSettings& store, const std::string& section, const std::string& key,
                       std::uint8_t group) {
    for (const TSetting& entry : store.Entries())
        if (entry.Section == section && entry.Key == key && entry.Group == group) return entry.Value.Text();
    return "<none>";
}

std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i)
        lines.push_back(FromQ(list->item(i)->text()));
    return lines;
}

// An old project as earlier versions kept it: a registry key with one subkey per section.
void StoreOldProject(const std::string& key, const std::vector<std::array<std::string, 3>>& values) {
    TRegIniFile place(key);
    for (const auto& [section, name, value] : values)
        place.WriteString(section, name, value);
    place.UpdateFile();
}

class Projects : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        SetPrompts(&Answers);
    }

    void StartOn(const std::string& device) {
        Store("ENVIRONMENT", "LASTDEVICE", device);
        Start();
        ASSERT_EQ(Window->Project->Device()->Name, device);
    }
    void Trigger(const char* action) {
        QAction* item = Window->findChild<QAction*>(action);
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }
    void SaveAs(const std::string& fileName) {
        Answers.SaveAnswer = fileName;
        Trigger("SaveWorkspace");
        Answers.SaveAnswer.reset();
    }
    void LoadFrom(const std::string& fileName) {
        Answers.OpenAnswer = fileName;
        Trigger("LoadWorkSpace");
        Answers.OpenAnswer.reset();
    }
    std::string Status() const { return Window->StatusText(); }

    // Saves to `target`, which cannot be written (or, with `diskFull`, only its first bytes).
    void ExpectSaveChangesNothing(const std::string& target, bool diskFull) {
        const std::vector<std::string> store = StoreText(Window->Settings);
        const std::string caption = Window->CaptionFile();
        const std::string path = Window->ProjectPath();
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
            files.emplace_back(entry.path().string(),
                               entry.is_regular_file() ? ReadText(entry.path().string()) : "");
        {
            std::optional<TFileSizeLimit> full;
            if (diskFull) full.emplace(16);
            SaveAs(target);
        }
        EXPECT_TRUE(Status().starts_with("2|Error: Cannot ")) << Status();
        EXPECT_NE(Status().find(target), std::string::npos) << Status();
        EXPECT_EQ(StoreText(Window->Settings), store);
        EXPECT_EQ(Window->CaptionFile(), caption);
        EXPECT_EQ(Window->ProjectPath(), path);
        EXPECT_FALSE(Window->Busy());
        std::vector<std::pair<std::string, std::string>> after;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
            after.emplace_back(entry.path().string(),
                               entry.is_regular_file() ? ReadText(entry.path().string()) : "");
        EXPECT_EQ(after, files);
    }

    TProjectPrompts Answers;
};

// What a project sets in the window, read back.
struct TWindowProject {
    std::string Device, FlashFile, EEPROMFile, Fuses, ExtFuses, HighFuses;
    std::uint8_t LockBits, Speed;
    std::uint32_t Serial, Location;
    int Mode, Size;
    bool Diagnostics;
    std::uint8_t Flash0, EEPROM1;

    bool operator==(const TWindowProject&) const = default;
};

TWindowProject Taken(TMain& window) {
    TBaseFuseForm& page = *window.FusePage();
    return {window.Project->Device()->Name,
            window.Project->FlashFileName(),
            window.Project->EEPROMFileName(),
            page.GetFuses(ForSaving),
            page.GetExtFuses(ForSaving),
            page.GetHighFuses(ForSaving),
            page.GetLockBits(),
            SpeedIndex,
            window.SerialNum->CurrentSerial(),
            window.SerialNum->SerialLocation(),
            window.SerialNum->Mode(),
            window.SerialNum->SizeItem(),
            window.HardwareDiagnostics1->isChecked(),
            window.Project->FlashBuffer.GetValue(0),
            window.Project->EEPROMBuffer.GetValue(1)};
}

TEST_F(Projects, ASavedProjectLoadsBackEveryValue) {
    StartOn("ATmega128");
    WriteText(PathOf("app.hex"), FlashHex);
    WriteText(PathOf("data.eep"), EEPROMHex);
    ASSERT_TRUE(Window->LoadFlashFile(PathOf("app.hex")));
    ASSERT_TRUE(Window->LoadEEPROMFile(PathOf("data.eep")));
    TBaseFuseForm& page = *Window->FusePage();
    page.SetFusesValue("00111111");
    page.SetExtFusesValue("11111100");
    page.SetHighFusesValue("10001001");
    page.SetLockBitsValue("11111100", "");
    Window->SerialNum->SetCurrentSerial(0x1234);
    Window->SerialNum->SetSerialLocation(0x20);
    Window->SerialNum->SetMode(sm_EEPROM);
    Window->SerialNum->SetSizeItem(2);
    Window->HardwareDiagnostics1->setChecked(true);
    SpeedIndex = 6;
    Window->Settings.WriteValue("AUTOPROGRAM", "6", true, EnvironmentGroup);
    Window->Settings.WriteValue("Calibration", "Located", 3, ProjectGroup);
    Window->Settings.WriteValue("Calibration", "Location", 256, ProjectGroup);
    const TWindowProject saved = Taken(*Window);

    SaveAs(PathOf("job.prj"));
    EXPECT_TRUE(LastLog().starts_with("Workspace Saved successfully - ")) << LastLog();
    EXPECT_EQ(Window->ProjectPath(), PathOf("job.prj"));
    EXPECT_EQ(GroupValue(Window->Settings, "ENVIRONMENT", "LASTPROJECT", EnvironmentGroup),
              PathOf("job.prj"));
    const std::string text = ReadText(PathOf("job.prj"));
    EXPECT_NE(text.find("[PROJECT]\r\nVersion=2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[AUTOPROGRAM]\r\n6=True\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Calibration]\r\nLocated=3\r\nLocation=256\r\n"), std::string::npos) << text;

    // Everything else, then the project again.
    Pick(Window->DeviceSelector, "ATmega8");
    Window->SerialNum->Button3Click();
    Window->HardwareDiagnostics1->setChecked(false);
    Window->Settings.DeleteSection(ProjectGroup, "AUTOPROGRAM");
    Window->Settings.DeleteSection(ProjectGroup, "Calibration");
    ASSERT_NE(Taken(*Window), saved);

    LoadFrom(PathOf("job.prj"));
    EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
    EXPECT_EQ(Taken(*Window), saved);
    EXPECT_EQ(Window->LoadFlashd.FileName, PathOf("app.hex"));
    EXPECT_EQ(Window->LoadEEPROMD.FileName, PathOf("data.eep"));
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Located", 0), 3);
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), 256);
    // The project's steps and version belong to the environment once loaded.
    EXPECT_EQ(GroupValue(Window->Settings, "AUTOPROGRAM", "6", EnvironmentGroup), "True");
    EXPECT_EQ(GroupValue(Window->Settings, "PROJECT", "Version", EnvironmentGroup), "2");
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) {
                               return line.starts_with(DetectedReport("ATmega128", "1E9702"));
                           }),
              log.end());

    // Saved again, the file is the same.
    SaveAs(PathOf("again.prj"));
    EXPECT_EQ(ReadText(PathOf("again.prj")), text);
}

TEST_F(Projects, ASmallProjectIsWrittenExactly) {
    StartOn("ATmega8");
    SaveAs(PathOf("small.prj"));
    const std::string expected = "[CONFIG]\r\n"
                                 "DEVICE=ATmega8\r\n"
                                 "HARDWARE=HALVEX\r\n"
                                 "FUSES=" +
                                 Window->FusePage()->GetFuses(ForSaving) +
                                 "\r\n"
                                 "HIGHFUSES=" +
                                 Window->FusePage()->GetHighFuses(ForSaving) +
                                 "\r\n"
                                 "LOCKBITS=11111111\r\n"
                                 "SERIALNUMBER=0\r\n"
                                 "SERIALLOC=0\r\n"
                                 "SERIALMODE=0\r\n"
                                 "SERIALSIZE=0\r\n"
                                 "PROGSPEED=3\r\n"
                                 "HARDWAREDIAG=False\r\n"
                                 "\r\n"
                                 "[PROJECT]\r\n"
                                 "Version=2\r\n";
    EXPECT_EQ(ReadText(PathOf("small.prj")), expected);
    EXPECT_EQ(Window->FusePage()->GetFuses(ForSaving), "11100001");
    EXPECT_EQ(Window->FusePage()->GetHighFuses(ForSaving), "11011001");
    // One atomic replacement: no temporary file stays beside it.
    EXPECT_EQ(FileCount(), 2u); // the project and the registry's folder
}

TEST_F(Projects, AProjectOfOnlyDeviceAndHardwareResetsTheRest) {
    StartOn("ATmega128");
    Window->SerialNum->SetMode(sm_Flash);
    Window->SerialNum->SetCurrentSerial(9);
    Window->FusePage()->SetHighFusesValue("00000000");
    SpeedIndex = 5;
    WriteText(PathOf("bare.prj"), "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n");
    EXPECT_TRUE(Window->LoadProjectFile(PathOf("bare.prj")));
    EXPECT_EQ(Window->Project->Device()->Name, "ATmega8");
    EXPECT_EQ(Window->Project->FlashFileName(), "");
    // Each byte shows all bits unprogrammed, as far as its layout lets them change.
    const std::string low = Window->FusePage()->GetFuses(ForSaving);
    const std::string high = Window->FusePage()->GetHighFuses(ForSaving);
    Window->FusePage()->SetFusesValue("11111111");
    Window->FusePage()->SetHighFusesValue("11111111");
    EXPECT_EQ(low, Window->FusePage()->GetFuses(ForSaving));
    EXPECT_EQ(high, Window->FusePage()->GetHighFuses(ForSaving));
    EXPECT_NE(high, "00000000");
    EXPECT_EQ(Window->FusePage()->GetLockBits(), 0xFF);
    EXPECT_EQ(Window->SerialNum->Mode(), sm_Disabled);
    EXPECT_EQ(Window->SerialNum->CurrentSerial(), 0u);
    EXPECT_EQ(SpeedIndex, 0);
    EXPECT_EQ(GroupValue(Window->Settings, "PROJECT", "Version", EnvironmentGroup), "1");
    EXPECT_TRUE(LastLog().starts_with("Project Load Complete - ")) << LastLog();
}

TEST_F(Projects, TheCommandLineProjectIsLoadedAtStartUp) {
    WriteText(PathOf("Flash.HEX"), FlashHex);
    WriteText(PathOf("Job.prj"), "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\nFLASHFILE=" +
                                     PathOf("Flash.HEX") + "\r\nPROGSPEED=2\r\nSERIALMODE=1\r\n");
    Start("PROJECT=" + PathOf("Job.prj"));
    EXPECT_EQ(Window->Project->Device()->Name, "ATmega8");
    EXPECT_EQ(Window->Project->FlashFileName(), PathOf("Flash.HEX"));
    EXPECT_EQ(Window->Project->FlashBuffer.GetValue(3), 0x04);
    EXPECT_EQ(SpeedIndex, 2);
    EXPECT_EQ(Window->SerialNum->Mode(), sm_Flash);
    EXPECT_EQ(Window->ProjectPath(), PathOf("Job.prj"));
    EXPECT_EQ(Status().substr(0, 2), "0|");
    EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
    EXPECT_TRUE(Answers.Boxes.empty());
    // The speed went into the driver's settings, which the environment keeps.
    EXPECT_EQ(Window->Settings.ReadInteger("HALVEX", "SCKSLOWDOWN", -1), 2);
}

TEST_F(Projects, AMalformedProjectIsRefusedWholeAndChangesNothing) {
    StartOn("ATmega128");
    WriteText(PathOf("app.hex"), FlashHex);
    ASSERT_TRUE(Window->LoadFlashFile(PathOf("app.hex")));
    Window->SerialNum->SetCurrentSerial(77);
    Window->Settings.WriteValue("AUTOPROGRAM", "3", true, EnvironmentGroup);
    // Files the image loader refuses to read: one past its size limit, a pipe that would block.
    const std::string big = PathOf("big.hex");
    WriteText(big, FlashHex);
    std::filesystem::resize_file(big, 9u << 20);
    const std::string fifo = PathOf("pipe.hex");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n";
    const std::string driver = good + "[HALVEX]\r\n";
    struct TCase {
        std::string Text;
        std::string Problem;
    };
    const TCase cases[] = {
        {good + "SERIALMODE=abc\r\n", "[CONFIG] SERIALMODE = \"abc\" is not a whole number from 0 to 2"},
        {good + "SERIALSIZE=3\r\n", "[CONFIG] SERIALSIZE = \"3\" is not a whole number from 0 to 2"},
        {good + "SERIALNUMBER=99999999999\r\n",
         "[CONFIG] SERIALNUMBER = \"99999999999\" is not a whole number from -2147483648 to 4294967295"},
        {good + "SERIALLOC=\r\n", "[CONFIG] SERIALLOC = \"\" is not a whole number"},
        {good + "SERIALLOC=-1\r\n", "[CONFIG] SERIALLOC = \"-1\" is not a whole number from 0 to 16777215"},
        // The form's location field holds six hexadecimal digits.
        {good + "SERIALLOC=16777216\r\n",
         "[CONFIG] SERIALLOC = \"16777216\" is not a whole number from 0 to 16777215"},
        // A serial that is written must fit the memory of its mode; ATmega8: 8192 bytes flash, 512 EEPROM.
        {good + "SERIALMODE=2\r\nSERIALLOC=511\r\n",
         "[CONFIG] SERIALLOC = \"511\": 2 serial bytes from there do not fit in the 512 bytes of EEPROM of "
         "the ATmega8"},
        {good + "SERIALMODE=1\r\nSERIALSIZE=2\r\nSERIALLOC=8189\r\n",
         "[CONFIG] SERIALLOC = \"8189\": 4 serial bytes from there do not fit in the 8192 bytes of flash of "
         "the ATmega8"},
        {good + "PROGSPEED=8\r\n", "[CONFIG] PROGSPEED = \"8\" is not a whole number from 0 to 7"},
        {good + "HARDWAREDIAG=maybe\r\n", "[CONFIG] HARDWAREDIAG = \"maybe\" is neither True nor False"},
        {good + "[AUTOPROGRAM]\r\n6=yes\r\n", "[AUTOPROGRAM] 6 = \"yes\" is neither True nor False"},
        {good + "[Calibration]\r\nLocated=9\r\n",
         "[Calibration] Located = \"9\" is not a whole number from 0 to 5"},
        {good + "FUSES=1110000\r\n", "[CONFIG] FUSES = \"1110000\" is not eight bits 0 or 1"},
        {good + "HIGHFUSES=110110O1\r\n", "[CONFIG] HIGHFUSES = \"110110O1\" is not eight bits 0 or 1"},
        {good + "LOCKBITS=111111111\r\n", "[CONFIG] LOCKBITS = \"111111111\" is not eight bits 0 or 1"},
        {"[CONFIG]\r\nDEVICE=ATmega999\r\nHARDWARE=HALVEX\r\n",
         "[CONFIG] DEVICE = \"ATmega999\" names no device of the hardware HALVEX"},
        // The programmer's own section.
        {driver + "RESETDELAY=65536\r\n",
         "[HALVEX] RESETDELAY = \"65536\" is not a whole number from 0 to 65535"},
        {driver + "RESETDELAY=-1\r\n", "[HALVEX] RESETDELAY = \"-1\" is not a whole number from 0 to 65535"},
        {driver + "FLASHTIME=256\r\n", "[HALVEX] FLASHTIME = \"256\" is not a whole number from 0 to 255"},
        {driver + "EEPROMTIME=0x10\r\n",
         "[HALVEX] EEPROMTIME = \"0x10\" is not a whole number from 0 to 255"},
        {driver + "BASEPORT=65536\r\n",
         "[HALVEX] BASEPORT = \"65536\" is not a whole number from 0 to 65535"},
        {driver + "SCKSLOWDOWN=8\r\n", "[HALVEX] SCKSLOWDOWN = \"8\" is not a whole number from 0 to 7"},
        {driver + "PARTIALWRITE=maybe\r\n", "[HALVEX] PARTIALWRITE = \"maybe\" is neither True nor False"},
        // Image files, by the tests the load itself makes.
        {good + "FLASHFILE=" + PathOf("gone.hex") + "\r\n",
         "[CONFIG] FLASHFILE: Cannot read file \"" + PathOf("gone.hex") + "\": No such file or directory"},
        {good + "FLASHFILE=" + Folder + "\r\n",
         "[CONFIG] FLASHFILE: Cannot read file \"" + Folder + "\": not a regular file"},
        {good + "FLASHFILE=" + big + "\r\n",
         "[CONFIG] FLASHFILE: Cannot read file \"" + big + "\": larger than 8 MiB"},
        {good + "FLASHFILE=" + fifo + "\r\n",
         "[CONFIG] FLASHFILE: Cannot read file \"" + fifo + "\": not a regular file"},
        {good + "EEPROMFILE=/dev/null\r\n",
         "[CONFIG] EEPROMFILE: Cannot read file \"/dev/null\": not a regular file"},
        // Every problem is named at once.
        {good + "SERIALMODE=x\r\nFUSES=1\r\n", "[CONFIG] FUSES = \"1\" is not eight bits 0 or 1; [CONFIG] "
                                               "SERIALMODE = \"x\" is not a whole number from 0 to 2"},
    };
    const std::vector<std::string> store = StoreText(Window->Settings);
    const TWindowProject before = Taken(*Window);
    const std::uint16_t resetDelay = ResetDelay;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        WriteText(PathOf("bad.prj"), c.Text);
        Answers.Boxes.clear();
        LoadFrom(PathOf("bad.prj"));
        const std::string start = "2|Project not loaded: " + PathOf("bad.prj") + ": ";
        EXPECT_TRUE(Status().starts_with(start)) << Status();
        EXPECT_NE(Status().find(c.Problem), std::string::npos) << Status();
        EXPECT_EQ(StoreText(Window->Settings), store);
        EXPECT_EQ(Taken(*Window), before);
        EXPECT_EQ(ResetDelay, resetDelay);
        EXPECT_EQ(Window->ProjectPath(), "");
        EXPECT_FALSE(Window->Busy());
    }
    // A file that is not there at all.
    EXPECT_THROW(Window->LoadProjectFile(PathOf("none.prj")), EISPException);
    Window->EndOp("", "");
    EXPECT_EQ(Taken(*Window), before);
}

TEST_F(Projects, AWrittenSerialThatFitsAndADisabledOneAnywhereAreTaken) {
    StartOn("ATmega128");
    const std::string good = "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n";
    const std::pair<std::string, TSerialMode> cases[] = {
        {"SERIALMODE=2\r\nSERIALLOC=510\r\n", sm_EEPROM},
        {"SERIALMODE=1\r\nSERIALSIZE=2\r\nSERIALLOC=8188\r\n", sm_Flash},
        {"SERIALMODE=0\r\nSERIALLOC=16777215\r\n", sm_Disabled},
    };
    for (const auto& [keys, mode] : cases) {
        SCOPED_TRACE(keys);
        WriteText(PathOf("serial.prj"), good + keys);
        EXPECT_TRUE(Window->LoadProjectFile(PathOf("serial.prj")));
        EXPECT_EQ(Window->SerialNum->Mode(), mode);
    }
    EXPECT_EQ(Window->SerialNum->SerialLocation(), 0xFFFFFFu);
}

// The switch to the project's hardware closes the old programmer, and what that close saves must
// not replace the section the project brings.
TEST_F(Projects, TheProjectsProgrammerSectionIsInForceAfterTheLoad) {
    StartOn("ATmega128");
    struct TCase {
        std::string Config;
        std::uint16_t Delay;
        std::uint8_t FlashTime;
        std::uint8_t EEPROMTime;
        bool Partial;
    };
    const TCase cases[] = {
        {"DEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n", 65535, 12, 34, false},
        {"DEVICE=ATmega16\r\n", 1234, 56, 78, true},
        {"DEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n", 0, 0, 255, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Config);
        WriteText(PathOf("driver.prj"), "[CONFIG]\r\n" + c.Config +
                                            "[HALVEX]\r\nRESETDELAY=" + std::to_string(c.Delay) +
                                            "\r\nFLASHTIME=" + std::to_string(c.FlashTime) +
                                            "\r\nEEPROMTIME=" + std::to_string(c.EEPROMTime) +
                                            "\r\nPARTIALWRITE=" + (c.Partial ? "True" : "False") + "\r\n");
        LoadFrom(PathOf("driver.prj"));
        EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
        const auto* driver = dynamic_cast<const TSmartParallel*>(Window->Programmer.get());
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(ResetDelay, c.Delay);
        EXPECT_EQ(driver->FlashTimeOverride, c.FlashTime);
        EXPECT_EQ(driver->EEPROMTimeOverride, c.EEPROMTime);
        EXPECT_EQ(PartialWrite, c.Partial);
        EXPECT_EQ(Window->Settings.ReadInteger("HALVEX", "RESETDELAY", -1), c.Delay);
    }
    // The values belong to the environment from then on.
    Window->close();
    EXPECT_EQ(Stored("HALVEX", "RESETDELAY"), "0");
    EXPECT_EQ(Stored("HALVEX", "EEPROMTIME"), "255");
}

// What is no project file, or no file at all, is refused at once with what it is, and nothing
// changes: not the window, not the store, not the file.
TEST_F(Projects, WhatIsNoProjectFileIsRefusedAndChangesNothing) {
    using namespace std::string_literals;
    StartOn("ATmega128");
    WriteText(PathOf("app.hex"), FlashHex);
    ASSERT_TRUE(Window->LoadFlashFile(PathOf("app.hex")));
    const std::string path = PathOf("job.prj");
    const std::string quoted = "\"" + path + "\"";
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases;
    for (const THostilePlace& place : HostilePlaces)
        cases.emplace_back("2|Error: Cannot read " + quoted + ": " + place.Reason, place.Make);
    const auto text = [](std::string contents) {
        return [contents](const std::string& name) { WriteText(name, contents); };
    };
    const std::string noSection =
        "2|Not a project file: " + quoted + ": it has neither a [PROJECT] nor a [CONFIG] section";
    cases.emplace_back(noSection, text("[CON"));
    cases.emplace_back(noSection, text("DEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n"));
    cases.emplace_back("2|Not a project file: " + quoted +
                           ": line 3 holds a zero byte, which no settings text does",
                       text("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[CONFIG]"s));
    cases.emplace_back("2|Not a project file: " + quoted +
                           ": line 2 holds a zero byte, which no settings text does",
                       text("[CONFIG]\r\nDEVICE=ATmega8\0\r\n"s));
    const std::vector<std::string> store = StoreText(Window->Settings);
    const TWindowProject before = Taken(*Window);
    for (const auto& [status, make] : cases) {
        SCOPED_TRACE(status);
        std::filesystem::remove_all(path);
        make(path);
        const std::string file = Fingerprint(path);
        Answers.Boxes.clear();
        LoadFrom(path);
        EXPECT_EQ(Status(), status);
        EXPECT_EQ(Answers.Boxes.size(), 1u);
        EXPECT_EQ(StoreText(Window->Settings), store);
        EXPECT_EQ(Taken(*Window), before);
        EXPECT_EQ(Window->ProjectPath(), "");
        EXPECT_FALSE(Window->Busy());
        EXPECT_EQ(Fingerprint(path), file);
    }
}

TEST_F(Projects, AKeyNamedTwiceLoadsAsItsFirstLine) {
    StartOn("ATmega128");
    WriteText(PathOf("job.prj"), "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\nPROGSPEED=4\r\n"
                                 "DEVICE=ATtiny13\r\nprogspeed=9\r\n");
    LoadFrom(PathOf("job.prj"));
    EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
    EXPECT_EQ(Window->Project->Device()->Name, "ATmega8");
    EXPECT_EQ(SpeedIndex, 4);
}

TEST_F(Projects, SavingThroughALinkWritesItsTargetAndSavingOntoAFifoIsRefused) {
    StartOn("ATmega8");
    std::filesystem::create_directory(PathOf("jobs"));
    WriteText(PathOf("jobs/real.prj"), "[CONFIG]\r\nDEVICE=old\r\n");
    ASSERT_EQ(::symlink("jobs/real.prj", PathOf("job.prj").c_str()), 0);
    SaveAs(PathOf("job.prj"));
    EXPECT_TRUE(LastLog().starts_with("Workspace Saved successfully - ")) << LastLog();
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("job.prj")));
    EXPECT_NE(ReadText(PathOf("jobs/real.prj")).find("DEVICE=ATmega8\r\n"), std::string::npos);

    MakeFifo(PathOf("fifo.prj"));
    Answers.Boxes.clear();
    SaveAs(PathOf("fifo.prj"));
    EXPECT_EQ(Status(),
              "2|Error: Cannot write \"" + PathOf("fifo.prj") + "\": it is a FIFO, not a regular file");
    EXPECT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_fifo(PathOf("fifo.prj")));
    EXPECT_FALSE(Window->Busy());
}

TEST_F(Projects, ABadImageFileIsMarkedAndTheLoadSaysItIsIncomplete) {
    StartOn("ATmega8");
    WriteText(PathOf("bad.hex"), ":0400000001020304F2\r\n:04FFFF0001020304F2\r\n:00000001FF\r\n");
    WriteText(PathOf("job.prj"),
              "[CONFIG]\r\nDEVICE=ATmega8\r\nFLASHFILE=" + PathOf("bad.hex") + "\r\nSERIALMODE=2\r\n");
    LoadFrom(PathOf("job.prj"));
    const std::vector<std::string> log = Log();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "Flash File Load - Warning: bad data or file larger than device"),
        log.end());
    EXPECT_EQ(Status(), "2|Project Load Incomplete - files not loaded: " + PathOf("bad.hex"));
    for (const std::string& line : log)
        EXPECT_FALSE(line.starts_with("Workspace loaded successfully")) << line;
    EXPECT_TRUE(Window->Project->FlashBuffer.GetStatus(0) & ps_failed);
    // The rest of the project applies.
    EXPECT_EQ(Window->SerialNum->Mode(), sm_EEPROM);
    EXPECT_EQ(Window->ProjectPath(), PathOf("job.prj"));
}

namespace {

// Runs once, when the window next creates its programmer: between a project's check and its apply.
std::function<void()> WhenProgrammerCreated;

std::unique_ptr<TISPProgrammer> CreateProgrammerAfterHook() {
    if (const std::function<void()> hook = std::exchange(WhenProgrammerCreated, nullptr)) hook();
    return CreateHalvexProgrammer();
}

} // namespace

// The check reads the image files and the load applies what it read, so an image that goes or is
// rewritten after the check (here while the project's programmer is created) changes nothing: the
// whole project applies, with the images as they were checked.
TEST_F(Projects, AnImageThatChangesAfterTheCheckLoadsAsItWasChecked) {
    FreeHardwareList();
    RegisterHardware("HALVEX", 0x02, CreateProgrammerAfterHook, true);
    StartOn("ATmega128");
    const std::string flash = PathOf("app.hex");
    const std::string eeprom = PathOf("data.eep");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"removed",
         [&] {
             std::filesystem::remove(flash);
             std::filesystem::remove(eeprom);
         }},
        {"rewritten",
         [&] {
             WriteText(flash, ":0400000011121314B2\r\n:00000001FF\r\n");
             WriteText(eeprom, ":02000000CCDD55\r\n:00000001FF\r\n");
         }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        WriteText(flash, FlashHex);
        WriteText(eeprom, EEPROMHex);
        WriteText(PathOf("job.prj"), "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\nFLASHFILE=" + flash +
                                         "\r\nEEPROMFILE=" + eeprom +
                                         "\r\nLOCKBITS=11111100\r\nPROGSPEED=2\r\nSERIALMODE=1\r\n");
        WhenProgrammerCreated = change;
        LoadFrom(PathOf("job.prj"));
        EXPECT_FALSE(WhenProgrammerCreated) << "the project created no programmer";
        EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
        EXPECT_EQ(Window->Project->Device()->Name, "ATmega8");
        EXPECT_EQ(Window->Project->FlashFileName(), flash);
        EXPECT_EQ(Window->Project->FlashBuffer.GetValue(3), 0x04);
        EXPECT_EQ(Window->Project->EEPROMFileName(), eeprom);
        EXPECT_EQ(Window->Project->EEPROMBuffer.GetValue(1), 0xBB);
        EXPECT_EQ(Window->FusePage()->GetLockBits(), 0xFC);
        EXPECT_EQ(SpeedIndex, 2);
        EXPECT_EQ(Window->SerialNum->Mode(), sm_Flash);
        EXPECT_TRUE(Answers.Boxes.empty());
        Window->FusePage()->SetLockBitsValue("11111111", "");
        Window->SerialNum->SetMode(sm_Disabled);
    }
}

// Projects and the images they name under names in any letters, typed into the real dialogs where
// they can be typed, named by their bytes where not (a name that is valid UTF-8 only in parts, as a
// project written elsewhere holds it): each file written is the one named, byte for byte, and the
// caption shows the image's name.
TEST_F(Projects, ProjectsAndTheirImagesUnderAnyName) {
    StartOn("ATmega8");
    TTypingPrompts typing;
    std::filesystem::create_directory(PathOf("T\u00e9l\u00e9chargements"));
    const struct {
        std::string Name;
        bool Typed;
        QString Shown; // the image's name in the caption
    } cases[] = {
        {"T\u00e9l\u00e9chargements/fw", true, QString::fromUtf8("T\u00e9l\u00e9chargements/fw.hex")},
        {"\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430", true,
         QString::fromUtf8("\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430.hex")},
        {"\u56fa\u4ef6", true, QString::fromUtf8("\u56fa\u4ef6.hex")},
        {"my job", true, "my job.hex"},
        {"fw-\xE9t\xE9", false, QString::fromUtf8("fw-\u00e9t\u00e9.hex")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string image = PathOf(c.Name + ".hex");
        const std::string project = PathOf(c.Name + ".prj");
        WriteText(image, FlashHex);
        ASSERT_TRUE(Window->LoadFlashFile(image));
        const auto run = [&](const char* action) {
            if (!c.Typed) return action[0] == 'S' ? SaveAs(project) : LoadFrom(project);
            SetPrompts(&typing);
            typing.Names.emplace_back(PathToQ(Folder), QString::fromUtf8(c.Name + ".prj"));
            Trigger(action);
            SetPrompts(&Answers);
        };
        run("SaveWorkspace");
        EXPECT_NE(ReadText(project).find("FLASHFILE=" + image + "\r\n"), std::string::npos)
            << ReadText(project);

        Pick(Window->DeviceSelector, "ATmega16");
        ASSERT_NE(Window->Project->FlashBuffer.GetValue(3), 0x04);
        run("LoadWorkSpace");
        EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
        EXPECT_EQ(Window->ProjectPath(), project);
        EXPECT_EQ(Window->Project->FlashFileName(), image);
        EXPECT_EQ(Window->Project->FlashBuffer.GetValue(3), 0x04);
        EXPECT_EQ(Window->windowTitle(), "Halvex - Flash: " + PathToQ(Folder) + "/" + c.Shown);
    }
    EXPECT_TRUE(typing.Warnings.empty());
}

// The registry lives under the configuration folder's own bytes; the last project's name goes into
// it and a project named on the command line comes back out, byte for byte.
TEST_F(Projects, TheRegistryAndTheCommandLineKeepNamesAsTheirBytes) {
    const std::string config = PathOf("\u043a\u043e\u043d\u0444\u0438\u0433 \u00e9\xFF");
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
    for (const std::string name : {"\u0437\u0430\u0434\u0430\u043d\u0438\u0435.prj", "job-\xE9t\xE9.prj"}) {
        SCOPED_TRACE(name);
        StartOn("ATmega8");
        SaveAs(PathOf(name));
        Window->close();
        const std::string registry = ReadText(config + "/halvex/registry");
        EXPECT_NE(registry.find("\nLASTPROJECT=" + PathOf(name) + "\n"), std::string::npos) << registry;

        Start("PROJECT=" + PathOf(name));
        EXPECT_EQ(Window->ProjectPath(), PathOf(name));
        EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
        Window->close();
    }
}

TEST_F(Projects, KeysTheDeviceNoLongerHasAreNotSavedAgain) {
    StartOn("ATmega128");
    WriteText(PathOf("with.prj"),
              "[CONFIG]\r\nDEVICE=ATmega128\r\nEXTFUSES=11111101\r\nHIGHFUSES=10011001\r\n"
              "OWNKEY=kept\r\n[Notes]\r\nby=hand\r\n");
    ASSERT_TRUE(Window->LoadProjectFile(PathOf("with.prj")));
    // A device without extended and high fuses.
    Pick(Window->DeviceSelector, "ATtiny12");
    SaveAs(PathOf("without.prj"));
    const std::string text = ReadText(PathOf("without.prj"));
    EXPECT_EQ(text.find("EXTFUSES"), std::string::npos) << text;
    EXPECT_EQ(text.find("HIGHFUSES"), std::string::npos) << text;
    EXPECT_NE(text.find("OWNKEY=kept\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Notes]\r\nby=hand\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DEVICE=ATtiny12\r\n"), std::string::npos) << text;
    // Loaded for a device without high fuses, the key is ignored.
    ASSERT_TRUE(Window->LoadProjectFile(PathOf("with.prj")));
    WriteText(PathOf("tiny.prj"),
              "[CONFIG]\r\nDEVICE=ATtiny12\r\nHIGHFUSES=00000000\r\nLOCKBITS=11111001\r\n");
    ASSERT_TRUE(Window->LoadProjectFile(PathOf("tiny.prj")));
    EXPECT_EQ(Window->FusePage()->GetLockBits() & 0x06, 0x00);
}

// The steps the user chose survive a project save and a restart, in the numbering they were kept in.
TEST_F(Projects, SavedAutoProgramStepsStayInTheEnvironmentThroughARestart) {
    const std::pair<const char*, const char*> layouts[] = {{"2", "6"}, {"1", "3"}};
    for (const auto& [version, key] : layouts) {
        SCOPED_TRACE(version);
        Store("PROJECT", "Version", version);
        Store("AUTOPROGRAM", key, "True");
        Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
        Start();
        SaveAs(PathOf("job.prj"));
        EXPECT_TRUE(LastLog().starts_with("Workspace Saved successfully - ")) << LastLog();
        EXPECT_NE(ReadText(PathOf("job.prj")).find("[AUTOPROGRAM]\r\n" + std::string(key) + "=True\r\n"),
                  std::string::npos);
        Window->close();
        Window.reset();

        Start();
        TAutoProgramDialog steps(Window->Settings);
        steps.LoadChoice(Window->Settings);
        EXPECT_TRUE(steps.Checked(as_ProgramFlash));
        EXPECT_EQ(Stored("AUTOPROGRAM", key), "True");
        EXPECT_EQ(Stored("PROJECT", "Version"), version);
        Window.reset();
        std::filesystem::remove_all(PathOf("config"));
    }
}

// The longest names a folder takes: the project is written and loads back, and nothing else is left
// beside it.
TEST_F(Projects, AProjectSavesUnderNamesOf250And255Bytes) {
    StartOn("ATmega8");
    for (const std::size_t bytes : {250, 255}) {
        SCOPED_TRACE(bytes);
        const std::string folder = PathOf(std::to_string(bytes));
        std::filesystem::create_directory(folder);
        const std::string name = LongName(bytes, ".prj");
        SaveAs(folder + "/" + name);
        EXPECT_TRUE(LastLog().starts_with("Workspace Saved successfully - ")) << LastLog();
        EXPECT_EQ(NamesIn(folder), std::set<std::string>{name});
        LoadFrom(folder + "/" + name);
        EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
        EXPECT_EQ(Window->ProjectPath(), folder + "/" + name);
    }
}

// A save that cannot write its file leaves the store, the last-project entry, the caption and the
// old file as they were.
TEST_F(Projects, AFailedSaveChangesNothing) {
    StartOn("ATmega128");
    WriteText(PathOf("app.hex"), FlashHex);
    ASSERT_TRUE(Window->LoadFlashFile(PathOf("app.hex")));
    Window->Settings.WriteValue("AUTOPROGRAM", "6", true, EnvironmentGroup);
    SaveAs(PathOf("first.prj"));
    ASSERT_EQ(Status().substr(0, 2), "0|");
    Window->SerialNum->SetCurrentSerial(5);
    SpeedIndex = 6;
    std::filesystem::create_directory(PathOf("sub"));
    struct TCase {
        const char* What;
        std::string Target;
        bool DiskFull;
    };
    const TCase cases[] = {
        {"missing folder", PathOf("missing/job.prj"), false},
        {"file for a folder", PathOf("app.hex/job.prj"), false},
        {"folder of that name", PathOf("sub"), false},
        {"full disk", PathOf("first.prj"), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectSaveChangesNothing(c.Target, c.DiskFull);
    }
}

TEST_F(Projects, ASaveIntoAReadOnlyFolderChangesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    StartOn("ATmega128");
    std::filesystem::create_directory(PathOf("locked"));
    SaveAs(PathOf("locked/job.prj"));
    std::filesystem::permissions(PathOf("locked"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Window->SerialNum->SetCurrentSerial(5);
    ExpectSaveChangesNothing(PathOf("locked/job.prj"), false);
    std::filesystem::permissions(PathOf("locked"), std::filesystem::perms::owner_all);
}

TEST_F(Projects, CancelledDialogsChangeNothing) {
    StartOn("ATmega128");
    const std::vector<std::string> store = StoreText(Window->Settings);
    const std::size_t lines = Log().size();
    Trigger("LoadWorkSpace");
    Trigger("SaveWorkspace");
    ASSERT_EQ(Answers.Asked.size(), 2u);
    for (const TFileDialog& dialog : Answers.Asked) {
        EXPECT_EQ(dialog.Filter, "Project File (*.prj)|*.prj");
        EXPECT_EQ(dialog.DefaultExt, "prj");
    }
    EXPECT_EQ(StoreText(Window->Settings), store);
    EXPECT_EQ(Log().size(), lines);
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(Projects, ProjectCommandsWaitForARunningOperation) {
    StartOn("ATmega128");
    Window->StartOp("Flash: Programming", "");
    Window->RunUpdates();
    for (const char* name : {"LoadWorkSpace", "SaveWorkspace", "ImportoldHalvexprojects1"})
        EXPECT_FALSE(Window->findChild<QAction*>(name)->isEnabled()) << name;
    Window->EndOp("", "");
    for (const char* name : {"LoadWorkSpace", "SaveWorkspace", "ImportoldHalvexprojects1"})
        EXPECT_TRUE(Window->findChild<QAction*>(name)->isEnabled()) << name;
    EXPECT_FALSE(Window->HardwareDiagnostics1->isVisible());
}

const std::string OldKey = "Software\\Pirox\\Halvex34B\\PROJECTS\\";

TEST_F(Projects, AnOldRegistryProjectIsImported) {
    WriteText(PathOf("old.hex"), FlashHex);
    StoreOldProject(OldKey + "Board A", {{"CONFIG", "DEVICE", "ATmega8"},
                                         {"CONFIG", "HARDWARE", "HALVEX"},
                                         {"CONFIG", "FLASHFILE", PathOf("old.hex")},
                                         {"CONFIG", "HIGHFUSES", "11001001"},
                                         {"CONFIG", "SERIALMODE", "1"},
                                         {"AUTOPROGRAM", "3", "True"},
                                         {"HALVEX", "RESETDELAY", "4321"}});
    StartOn("ATmega128");
    WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_EQ(FromQ(form.windowTitle()), "Load Configuration");
        EXPECT_EQ(Lines(form.lbselect), std::vector<std::string>{"Board A"});
        form.lbselect->setCurrentRow(0);
        form.bOK->click();
    });
    Trigger("ImportoldHalvexprojects1");
    EXPECT_EQ(Window->ProjectPath(), OldKey + "Board A");
    EXPECT_EQ(Window->Project->Device()->Name, "ATmega8");
    EXPECT_EQ(Window->Project->FlashBuffer.GetValue(2), 0x03);
    EXPECT_EQ(Window->FusePage()->GetHighFuses(ForSaving), "11001001");
    // The import leaves serial numbering alone and takes the steps into the environment.
    EXPECT_EQ(Window->SerialNum->Mode(), sm_Disabled);
    EXPECT_EQ(GroupValue(Window->Settings, "AUTOPROGRAM", "3", EnvironmentGroup), "True");
    // Its programmer section is in force, although the hardware it names replaced the programmer.
    EXPECT_EQ(ResetDelay, 4321);
    EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
    EXPECT_TRUE(Answers.Boxes.empty());
    // Nothing is written back to the old key.
    EXPECT_EQ(TRegIniFile(OldKey + "Board A").ReadSections(),
              (std::vector<std::string>{"CONFIG", "AUTOPROGRAM", "HALVEX"}));
}

// An old project numbers its auto-program steps the old way: its "3" is "Program Flash Memory".
TEST_F(Projects, AnOldProjectsStepsAreReadInTheOldNumberingWhateverTheEnvironmentHeld) {
    StoreOldProject(OldKey + "Board A", {{"CONFIG", "DEVICE", "ATmega8"}, {"AUTOPROGRAM", "3", "True"}});
    Store("PROJECT", "Version", "2");
    Store("AUTOPROGRAM", "6", "False");
    const std::function<void()> arrivals[] = {
        [this] {
            WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) {
                form.lbselect->setCurrentRow(0);
                form.bOK->click();
            });
            Trigger("ImportoldHalvexprojects1");
        },
        [this] {
            WriteText(PathOf("old.prj"), "[CONFIG]\r\nDEVICE=ATmega8\r\n[AUTOPROGRAM]\r\n3=True\r\n");
            LoadFrom(PathOf("old.prj"));
        },
    };
    for (const auto& arrive : arrivals) {
        Start();
        ASSERT_EQ(Window->Settings.ReadInteger("PROJECT", "Version", 0), 2);
        arrive();
        EXPECT_TRUE(LastLog().starts_with("Workspace loaded successfully - ")) << LastLog();
        TAutoProgramDialog steps(Window->Settings);
        steps.LoadChoice(Window->Settings);
        EXPECT_TRUE(steps.Checked(as_ProgramFlash));
        EXPECT_FALSE(steps.Checked(as_EraseDevice));
        Window.reset();
    }
}

TEST_F(Projects, AnImportedBinaryOrDamagedImageIsRefusedInABox) {
    struct TCase {
        std::string Project;
        std::string File;
        std::string Contents;
        std::string Box; // after "Flash: Could not open "
    };
    const TCase cases[] = {
        {"Raw", "raw.bin", std::string("\x01\x02\x03\xC0", 4), PathOf("raw.bin")},
        {"Damaged", "bad.hex", ":04000000010G0304F2\r\n",
         "\"" + PathOf("bad.hex") + "\" line 1, column 13: 'G' is not a hex digit"},
    };
    for (const TCase& c : cases) {
        WriteText(PathOf(c.File), c.Contents);
        StoreOldProject(OldKey + c.Project,
                        {{"CONFIG", "DEVICE", "ATmega8"}, {"CONFIG", "FLASHFILE", PathOf(c.File)}});
    }
    StartOn("ATmega128");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Project);
        Answers.Boxes.clear();
        WhenShown<TLoadConfigForm>([&c](TLoadConfigForm& form) {
            const std::vector<std::string> names = Lines(form.lbselect);
            const auto row = std::find(names.begin(), names.end(), c.Project) - names.begin();
            form.lbselect->setCurrentRow(static_cast<int>(row));
            form.bOK->click();
        });
        Trigger("ImportoldHalvexprojects1");
        // Pop up Warnings repeat the end message in a box.
        ASSERT_EQ(Answers.Boxes.size(), 2u);
        EXPECT_EQ(Answers.Boxes[0], "Flash: Could not open " + c.Box);
        EXPECT_EQ(Window->Project->FlashBuffer.GetValue(0), 0xFF);
        EXPECT_EQ(Window->Project->FlashFileName(), "");
        EXPECT_EQ(Status(), "2|Project Load Incomplete - files not loaded: " + PathOf(c.File));
    }
}

TEST_F(Projects, ACancelledImportLoadsNothing) {
    StoreOldProject(OldKey + "Board A", {{"CONFIG", "DEVICE", "ATmega8"}});
    StartOn("ATmega128");
    const std::size_t lines = Log().size();
    WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) { form.bCancel->click(); });
    Trigger("ImportoldHalvexprojects1");
    EXPECT_EQ(Window->Project->Device()->Name, "ATmega128");
    EXPECT_EQ(Log().size(), lines);
}

// The picker on its own, over the registry in the test's folder.
class ConfigPicker : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        Form = std::make_unique<TLoadConfigForm>([this](const std::function<void()>& handler) {
            try {
                handler();
            } catch (const std::exception& e) {
                Failures.push_back(e.what());
            }
        });
    }

    const std::vector<std::string> Keys = {"Software\\A\\", "Software\\B\\", "Software\\C\\", "Software\\D\\",
                                           "Software\\E\\"};
    std::unique_ptr<TLoadConfigForm> Form;
    std::vector<std::string> Failures;
};

TEST_F(ConfigPicker, ListsTheSubkeysOfEveryKeyAndGivesThePickedPath) {
    StoreOldProject("Software\\C\\one", {{"CONFIG", "DEVICE", "ATmega8"}});
    StoreOldProject("Software\\C\\two", {{"CONFIG", "DEVICE", "ATmega16"}});
    std::string name = "unchanged";
    WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_EQ(Lines(form.lbselect), (std::vector<std::string>{"one", "two"}));
        EXPECT_TRUE(form.Edit1->isReadOnly());
        EXPECT_FALSE(form.bOK->isEnabled());
        EXPECT_FALSE(form.Delete->isEnabled());
        // A double-click with nothing selected does nothing.
        QTest::mouseDClick(form.lbselect->viewport(), Qt::LeftButton, {}, QPoint(5, 100));
        EXPECT_TRUE(form.isVisible());
        form.lbselect->setCurrentRow(1);
        EXPECT_EQ(FromQ(form.Edit1->text()), "two");
        EXPECT_TRUE(form.bOK->isEnabled());
        form.bOK->click();
    });
    EXPECT_TRUE(Form->Execute(name, Keys, TLoadConfigForm::LoadMode));
    EXPECT_EQ(name, "Software\\C\\two");
    // Listing creates no key.
    EXPECT_FALSE(TRegistry().KeyExists("Software\\A"));
}

TEST_F(ConfigPicker, DeletesOnlyTheSelectedLinesSubkey) {
    StoreOldProject("Software\\B\\same", {{"CONFIG", "DEVICE", "ATmega8"}});
    StoreOldProject("Software\\D\\same", {{"CONFIG", "DEVICE", "ATmega16"}});
    std::string name = "unchanged";
    WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_EQ(Lines(form.lbselect), (std::vector<std::string>{"same", "same"}));
        form.lbselect->setCurrentRow(1);
        form.Delete->click();
        EXPECT_EQ(Lines(form.lbselect), std::vector<std::string>{"same"});
        form.lbselect->setCurrentRow(0);
        form.bOK->click();
    });
    EXPECT_TRUE(Form->Execute(name, Keys, TLoadConfigForm::LoadMode));
    EXPECT_EQ(name, "Software\\B\\same");
    EXPECT_TRUE(Failures.empty());
    const TRegistry registry;
    EXPECT_TRUE(registry.KeyExists("Software\\B\\same\\CONFIG"));
    EXPECT_FALSE(registry.KeyExists("Software\\D\\same"));
}

TEST_F(ConfigPicker, SaveModeTakesTheTypedNameAndCancelKeepsTheName) {
    StoreOldProject("Software\\A\\first", {{"CONFIG", "DEVICE", "ATmega8"}});
    std::string name;
    WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_EQ(FromQ(form.windowTitle()), "Save Configuration");
        EXPECT_FALSE(form.Edit1->isReadOnly());
        EXPECT_FALSE(form.bOK->isEnabled());
        form.lbselect->setCurrentRow(0);
        EXPECT_EQ(FromQ(form.Edit1->text()), "first");
        form.Edit1->setText("Board B");
        form.bOK->click();
    });
    EXPECT_TRUE(Form->Execute(name, Keys, TLoadConfigForm::SaveMode));
    EXPECT_EQ(name, "Board B");

    WhenShown<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_EQ(FromQ(form.Edit1->text()), "Board B");
        form.lbselect->setCurrentRow(0);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_FALSE(Form->Execute(name, Keys, TLoadConfigForm::LoadMode));
    EXPECT_EQ(name, "Board B");
}

} // namespace
