#include "MainWindowRig.h"
#include "TypedFileBox.h"

#include "dialogs/HexWindow.h"
#include "dialogs/QtPath.h"
#include "formats/FileLoader.h"
#include "mainwindow/StatusPanel.h"

#include <QAction>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace {

// Answers the file dialogs from a script and records what each one was asked with.
class TFilePrompts : public TPrompts {
public:
    void Message(const std::string&, const std::string& text, TBoxIcon) override { Boxes.push_back(text); }
    bool Confirm(const std::string&, const std::string&, TBoxButtons, TBoxIcon) override { return false; }
    bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileName(TFileDialog& dialog) override {
        Opened.push_back(dialog);
        if (OpenAnswers.empty()) return false;
        dialog.FileName = OpenAnswers.front();
        OpenAnswers.pop_front();
        return true;
    }
    bool SaveFileName(TFileDialog& dialog) override {
        Saved.push_back(dialog);
        if (!SaveAnswer) return false;
        dialog.FileName = SaveAnswer->first;
        dialog.FilterIndex = SaveAnswer->second;
        return true;
    }
    void Beep() override {}

    std::deque<std::string> OpenAnswers;                   // cancelled once they run out
    std::optional<std::pair<std::string, int>> SaveAnswer; // file name and filter index
    std::vector<TFileDialog> Opened;
    std::vector<TFileDialog> Saved;
    std::vector<std::string> Boxes;
};

using TImage = std::map<std::uint32_t, std::uint8_t>;

const std::string Intel32 = ":020000040001F9\r\n:0400000001020304F2\r\n:00000001FF\r\n";
const std::string IntelPlain = ":0400000001020304F2\r\n:00000001FF\r\n";
// The data record lies at 20000h, beyond the 128 KB of the ATmega128.
const std::string IntelBeyond =
    ":0400000011121314B2\r\n:020000040002F8\r\n:0400000001020304F2\r\n:00000001FF\r\n";

// The window as the program starts it, on an ATmega128 against the simulated chip.
class BufferFiles : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        SetPrompts(&Files);
        Store("ENVIRONMENT", "LASTDEVICE", "ATmega128");
        Start();
        ASSERT_NE(Window->Project, nullptr);
        ASSERT_EQ(Flash().Size(), 131072u);
        Window->ClearStatus1Click();
    }

    // The one device of the table without EEPROM, bound as a switch binds it.
    void SelectDeviceWithoutEEPROM() {
        const TDevice* device = nullptr;
        for (int i = 0; i < DeviceList->Count() && !device; ++i)
            if (DeviceList->GetItem(i).EEPROMSize == 0) device = &DeviceList->GetItem(i);
        ASSERT_NE(device, nullptr);
        Window->EEPROMViewer->SetData(nullptr);
        Window->Project->SetDevice(*device);
        QTabWidget& pages = *Window->PageControl1;
        pages.setTabEnabled(pages.indexOf(Window->EEPROMTab), false);
    }

    THexList& Flash() { return Window->Project->FlashBuffer; }
    THexList& EEPROM() { return Window->Project->EEPROMBuffer; }
    std::string Caption() const { return FromQ(Window->windowTitle()); }
    QAction& Action(const char* name) const { return *Window->findChild<QAction*>(name); }
    // As a menu shows them.
    bool Enabled(const char* name) const {
        Window->RunUpdates();
        return Action(name).isEnabled();
    }
    bool Checked(const char* name) const {
        Window->RunUpdates();
        return Action(name).isChecked();
    }
    void LoadFlash(const std::string& path) {
        Files.OpenAnswers.push_back(path);
        Window->Dispatch([this] { Window->LoadFlashExecute(); });
    }
    void LoadEEPROM(const std::string& path) {
        Files.OpenAnswers.push_back(path);
        Window->Dispatch([this] { Window->LoadEEPROMExecute(); });
    }
    // Counted from the end: -1 is the last line.
    std::string LogLine(int fromEnd) const {
        const QListWidgetItem* item = Window->ListBox1->item(Window->ListBox1->count() + fromEnd);
        return item ? FromQ(item->text()) : std::string();
    }
    static bool AllStatus(const THexList& buffer, TProgStatus status) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            if (buffer.GetStatus(a) != status) return false;
        return true;
    }
    void ShowActive() {
        // The start-up advert steps aside, so the keys reach the window.
        PutAdvertAside();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    TFilePrompts Files;
};

} // namespace

TEST_F(BufferFiles, LoadFlashReportsTheFoundFormatAndNamesTheFileInTheCaption) {
    struct TCase {
        std::string Name;
        std::string Contents;
        std::string Status;
        std::uint32_t Address; // of the first loaded byte
        std::uint8_t Value;
    };
    const TCase cases[] = {
        {"ext.hex", Intel32, "0|Flash File Load: File loaded (Intel Hex-32) - 00:00", 0x10000, 0x01},
        {"s.s", "S107000001020304EE\r\nS9030000FC\r\n",
         "0|Flash File Load: File loaded (Motorola EXORciser) - 00:00", 3, 0x04},
        {"raw.bin", std::string("\xAA\x55\x00\x01", 4), "0|File Load: File loaded (as a Binary file) - 00:00",
         0, 0xAA},
        {"pairs.bin", "0a1B", "0|File Load: File loaded (as a Binary file) - 00:00", 1, 0x1B},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Flash().SetValue(0, 0x77);
        Window->PageControl1->setCurrentWidget(Window->StatusSheet);
        WriteText(PathOf(c.Name), c.Contents);
        LoadFlash(PathOf(c.Name));
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Flash().GetValue(c.Address), c.Value);
        EXPECT_EQ(Flash().GetFileName(), PathOf(c.Name));
        EXPECT_TRUE(AllStatus(Flash(), ps_normal));
        EXPECT_EQ(Caption(), "Halvex - Flash: " + PathOf(c.Name));
        EXPECT_EQ(Window->PageControl1->currentWidget(), Window->FlashTab);
    }
    ASSERT_FALSE(Files.Opened.empty());
    EXPECT_EQ(Files.Opened[0].Title, "Load Flash");
    EXPECT_EQ(Files.Opened[0].Filter,
              "Auto-detect (*.*)|*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|Motorola (*.s)|*.s");
}

TEST_F(BufferFiles, BadDataMarksTheBufferFailedAndATooLargeBinaryKeepsTheOldImage) {
    WriteText(PathOf("good.hex"), IntelPlain);
    LoadFlash(PathOf("good.hex"));
    const std::string goodCaption = Caption();

    // A record outside the buffer: the bytes before it stay, every address is failed, the caption moves on.
    WriteText(PathOf("beyond.hex"), IntelBeyond);
    LoadFlash(PathOf("beyond.hex"));
    EXPECT_EQ(Window->StatusText(), "2|Flash File Load - Warning: bad data or file larger than device");
    EXPECT_EQ(Flash().GetValue(0), 0x11);
    EXPECT_TRUE(AllStatus(Flash(), ps_failed));
    EXPECT_EQ(Caption(), "Halvex - Flash: " + PathOf("beyond.hex"));

    LoadFlash(PathOf("good.hex"));
    WriteText(PathOf("big.bin"), std::string(Flash().Size() + 1, '\xAA'));
    LoadFlash(PathOf("big.bin"));
    EXPECT_EQ(Window->StatusText(), "2|File Load - Warning: file larger than device");
    EXPECT_EQ(Flash().GetValue(0), 0x01);
    EXPECT_EQ(Flash().GetFileName(), PathOf("good.hex"));
    EXPECT_TRUE(AllStatus(Flash(), ps_failed));
    EXPECT_EQ(Caption(), goodCaption);

    // A binary file of exactly the buffer's size fits.
    WriteText(PathOf("full.bin"), std::string(Flash().Size(), '\xAA'));
    LoadFlash(PathOf("full.bin"));
    EXPECT_EQ(Window->StatusText(), "0|File Load: File loaded (as a Binary file) - 00:00");
    EXPECT_EQ(Flash().GetValue(Flash().Size() - 1), 0xAA);
}

TEST_F(BufferFiles, DamagedEmptyAndOddFilesNeverLoadAsSomethingElse) {
    enum class TClass { Done, Warning, Error };
    // Unchanged: the old image, name and statuses; Failed: the old image and name, every address
    // failed; Loaded: the file's image, its name, every status normal; Partial: what fitted, failed.
    enum class TAfter { Unchanged, Failed, Loaded, Partial };
    struct TCase {
        std::string Name;
        std::string Contents;
        TClass Class;
        std::string Status; // "@" stands for the file's path
        TAfter After;
        TImage Bytes; // some bytes of the image afterwards
    };
    std::string pairs;
    for (std::uint32_t i = 0; i < Flash().Size(); ++i)
        pairs += "A5";
    const std::string loadedIntel = "Flash File Load: File loaded (Intel Intellex 8/MDS)";
    const std::string refused = "Flash File Load: File not loaded - \"@\"";
    const TImage old = {{0, 0x01}, {3, 0x04}};
    const TCase cases[] = {
        {"blank.hex",
         "\r\n\r\n",
         TClass::Done,
         "Flash File Load: File loaded (Atmel Generic 16-Bit) - 00:00",
         TAfter::Loaded,
         {{0, 0xFF}, {3, 0xFF}}},
        {"digit.hex", ":04000000010G0304F2\r\n:00000001FF\r\n", TClass::Error,
         refused + " line 1, column 13: 'G' is not a hex digit", TAfter::Unchanged, old},
        {"short.hex", ":0400000001020304F2\r\n:040004\r\n", TClass::Error,
         refused + " line 2: a record has at least 11 characters, this one 7", TAfter::Unchanged, old},
        {"count.hex", ":1000000001020304F2\r\n:00000001FF\r\n", TClass::Error,
         refused + " line 1: the count says 16 data bytes, the line holds 4", TAfter::Unchanged, old},
        {"blank-end.hex", ":0400000001020304F2 \r\n:00000001FF\r\n", TClass::Error,
         refused + " line 1, column 20: a blank is not a hex digit", TAfter::Unchanged, old},
        {"bom.hex", "\xEF\xBB\xBF" + IntelPlain, TClass::Error,
         refused + " line 1, column 1: a UTF-8 byte-order mark before the ':' that begins a record",
         TAfter::Unchanged, old},
        {"segment.hex", ":0400000400010000F7\r\n" + IntelPlain, TClass::Error,
         refused + " line 1: a record of type 04 holds 2 data bytes, this one 4", TAfter::Unchanged, old},
        {"srec.s", "S107000001020304EE\r\nS1070004050607\r\nS9030000FC\r\n", TClass::Error,
         refused + " line 2: the count says 7 bytes after it, the line holds 5", TAfter::Unchanged, old},
        {"ext.tek", "%116683100AABBCCD\r\n%0E81E800000000\r\n", TClass::Error,
         refused + " line 1: the block length says 17 characters after the '%', the line holds 16",
         TAfter::Unchanged, old},
        {"tek.tek", "/00100204010203\r\n/00000000\r\n", TClass::Error,
         refused + " line 1, column 8: the header checksum is 04, the address and count digits add up to 03",
         TAfter::Unchanged, old},
        {"empty.hex", "", TClass::Error, refused + ": the file is empty", TAfter::Unchanged, old},
        {"comment.hex", "; made by tool\r\n" + IntelPlain, TClass::Error,
         refused + " line 1, column 1: ';' where a record begins with ':'", TAfter::Unchanged, old},
        {"cut.hex", "000010:1234\r\n000040:12\r\n", TClass::Error,
         refused + " line 2: the line ends after 9 characters, an Atmel Generic 16-bit line has 11",
         TAfter::Unchanged, old},
        {"wide.hex",
         std::string("\xFF\xFE:\0"
                     "0\0",
                     6),
         TClass::Error, refused + ": the file is UTF-16 text; save it as plain ASCII", TAfter::Unchanged,
         old},
        {"image.elf",
         std::string("\x7F"
                     "ELF\x01\x01\x01\0",
                     8),
         TClass::Error,
         refused + ": the file is an ELF file; convert it to Intel hex first, e.g. avr-objcopy -O ihex",
         TAfter::Unchanged, old},
        {"zero.hex",
         IntelPlain.substr(0, 21) + std::string(1, '\0') + ":0400040005060708DE\r\n:00000001FF\r\n",
         TClass::Warning,
         loadedIntel + " - Warning: reading stopped at the zero byte at offset 15h",
         TAfter::Loaded,
         {{3, 0x04}, {4, 0xFF}}},
        {"padded.hex",
         IntelPlain + std::string(3, '\0'),
         TClass::Done,
         loadedIntel + " - 00:00",
         TAfter::Loaded,
         {{3, 0x04}}},
        {"sums.hex",
         ":0400000001020304F3\r\n:0400040005060708DF\r\n:00000001FF\r\n",
         TClass::Warning,
         loadedIntel + " - Warning: wrong checksum in 2 lines, the first is line 1",
         TAfter::Loaded,
         {{0, 0x01}, {7, 0x08}}},
        {"overlap.hex",
         ":0400000001020304F2\r\n:0200010002BB40\r\n:00000001FF\r\n",
         TClass::Warning,
         loadedIntel + " - Warning: different data for address 0002h in line 2",
         TAfter::Loaded,
         {{1, 0x02}, {2, 0xBB}}},
        {"pairs.bin",
         pairs,
         TClass::Done,
         "File Load: File loaded (as a Binary file) - 00:00",
         TAfter::Loaded,
         {{0, 0xA5}, {Flash().Size() - 1, 0xA5}}},
        {"pairs-over.bin", pairs + "A5", TClass::Warning, "File Load - Warning: file larger than device",
         TAfter::Failed, old},
        {"beyond.hex",
         IntelBeyond,
         TClass::Warning,
         "Flash File Load - Warning: bad data or file larger than device",
         TAfter::Partial,
         {{0, 0x11}}},
        {"ctrl-z.hex",
         IntelPlain + "\x1A",
         TClass::Done,
         loadedIntel + " - 00:00",
         TAfter::Loaded,
         {{3, 0x04}}},
        {"after-end.hex",
         IntelPlain + "not a record\r\n",
         TClass::Done,
         loadedIntel + " - 00:00",
         TAfter::Loaded,
         {{3, 0x04}}},
        // What opens with no record mark, or is no text, loads as binary.
        {"text.txt",
         "plain text\r\n",
         TClass::Done,
         "File Load: File loaded (as a Binary file) - 00:00",
         TAfter::Loaded,
         {{0, 'p'}, {11, 0x0A}}},
        {"colon.bin",
         std::string(":\xC0\x01\x02", 4),
         TClass::Done,
         "File Load: File loaded (as a Binary file) - 00:00",
         TAfter::Loaded,
         {{0, ':'}, {1, 0xC0}}},
    };
    const std::string good = PathOf("good.hex");
    WriteText(good, IntelPlain);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadFlash(good);
        Flash().SetStatus(7, ps_verified);
        const std::string path = PathOf(c.Name);
        WriteText(path, c.Contents);
        LoadFlash(path);

        std::string status = c.Status;
        if (const auto at = status.find('@'); at != std::string::npos) status.replace(at, 1, path);
        EXPECT_EQ(Window->StatusText(), (c.Class == TClass::Done ? "0|" : "2|") + status);
        EXPECT_FALSE(Window->Busy());
        for (const auto& [address, value] : c.Bytes)
            EXPECT_EQ(Flash().GetValue(address), value) << address;
        const bool kept = c.After == TAfter::Unchanged || c.After == TAfter::Failed;
        EXPECT_EQ(Flash().GetFileName(), kept ? good : path);
        EXPECT_EQ(Caption(), "Halvex - Flash: " + (kept ? good : path));
        switch (c.After) {
        case TAfter::Unchanged:
            EXPECT_EQ(Flash().GetStatus(7), ps_verified);
            break;
        case TAfter::Loaded:
            EXPECT_TRUE(AllStatus(Flash(), ps_normal));
            break;
        case TAfter::Failed:
        case TAfter::Partial:
            EXPECT_TRUE(AllStatus(Flash(), ps_failed));
            break;
        }
    }
}

TEST_F(BufferFiles, AFileThatCannotBeReadLeavesTheBufferAsItWas) {
    WriteText(PathOf("good.hex"), IntelPlain);
    LoadFlash(PathOf("good.hex"));
    const std::string caption = Caption();

    LoadFlash(PathOf("gone.hex"));
    EXPECT_EQ(Window->StatusText(), "2|Flash File Load: File load failed");

    std::filesystem::create_directory(PathOf("folder.hex"));
    LoadFlash(PathOf("folder.hex"));
    EXPECT_EQ(Window->StatusText().rfind("2|Error: ", 0), 0u) << Window->StatusText();
    // The standard error box; the pop-up warnings of the driver's settings add the status texts.
    EXPECT_NE(std::find(Files.Boxes.begin(), Files.Boxes.end(),
                        "Cannot read file \"" + PathOf("folder.hex") + "\": not a regular file."),
              Files.Boxes.end());

    for (const std::uint32_t a : {0u, 3u})
        EXPECT_EQ(Flash().GetValue(a), a + 1);
    EXPECT_EQ(Flash().GetFileName(), PathOf("good.hex"));
    EXPECT_TRUE(AllStatus(Flash(), ps_normal));
    EXPECT_EQ(Caption(), caption);
    EXPECT_FALSE(Window->Busy());

    // A cancelled dialog changes nothing either.
    Window->Dispatch([this] { Window->LoadFlashExecute(); });
    EXPECT_EQ(Flash().GetValue(0), 0x01);
}

TEST_F(BufferFiles, LongPathsAreShortenedInTheMiddleToFitTheCaption) {
    const std::string folder = PathOf(std::string(120, 'd'));
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/image.hex";
    WriteText(path, IntelPlain);
    LoadFlash(path);

    const std::string prefix = "Halvex - Flash: ";
    ASSERT_EQ(Caption().rfind(prefix, 0), 0u);
    const std::string shown = Caption().substr(prefix.size());
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_EQ(shown.front(), '/');
    EXPECT_EQ(shown.substr(shown.size() - 6), "ge.hex");
    EXPECT_LE(QFontMetrics(Window->font()).horizontalAdvance(ToQ(shown)), 260);
    EXPECT_EQ(Window->CaptionFile(), "Flash: " + shown);

    // Bringing the page to the front again shows the whole name.
    Window->PageControl1->setCurrentWidget(Window->StatusSheet);
    Window->PageControl1->setCurrentWidget(Window->FlashTab);
    EXPECT_EQ(Caption(), prefix + path);
}

TEST_F(BufferFiles, LoadEEPROMHasItsOwnDialogMessagesAndPage) {
    WriteText(PathOf("e.hex"), IntelPlain);
    Window->PageControl1->setCurrentWidget(Window->FuseSheet);
    LoadEEPROM(PathOf("e.hex"));
    ASSERT_EQ(Files.Opened.size(), 1u);
    EXPECT_EQ(Files.Opened[0].Title, "Load EEPROM");
    EXPECT_EQ(Files.Opened[0].Filter, "Auto-detect (*.*)|*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|Motorola "
                                      "(*.s)|*.s|EEPROM File (*.eep)|*.eep");
    EXPECT_EQ(Window->StatusText(), "0|EEPROM File Load: loaded (Intel Intellex 8/MDS) - 00:00");
    EXPECT_EQ(EEPROM().GetValue(2), 0x03);
    EXPECT_EQ(Window->PageControl1->currentWidget(), Window->EEPROMTab);
    EXPECT_EQ(Caption(), "Halvex - EEPROM: " + PathOf("e.hex"));
    EXPECT_EQ(Flash().GetFileName(), "");

    WriteText(PathOf("beyond.hex"), IntelBeyond);
    LoadEEPROM(PathOf("beyond.hex"));
    EXPECT_EQ(Window->StatusText(), "2|EEPROM File Load: Failed bad data or file larger than device");
    EXPECT_TRUE(AllStatus(EEPROM(), ps_failed));

    LoadEEPROM(PathOf("gone.eep"));
    EXPECT_EQ(Window->StatusText(), "2|EEPROM File Load: File load failed");

    WriteText(PathOf("sums.eep"), ":0400000001020304F3\r\n:00000001FF\r\n");
    LoadEEPROM(PathOf("sums.eep"));
    EXPECT_EQ(Window->StatusText(),
              "2|EEPROM File Load: loaded (Intel Intellex 8/MDS) - Warning: wrong checksum in line 1");
    EXPECT_TRUE(AllStatus(EEPROM(), ps_normal));
    WriteText(PathOf("bad.eep"), ":0400000001020304\r\n");
    LoadEEPROM(PathOf("bad.eep"));
    EXPECT_EQ(Window->StatusText(), "2|EEPROM File Load: File not loaded - \"" + PathOf("bad.eep") +
                                        "\" line 1: the count says 4 data bytes, the line holds 3");
    EXPECT_EQ(EEPROM().GetFileName(), PathOf("sums.eep"));
}

TEST_F(BufferFiles, ReloadReadsTheBuffersOwnFileAgain) {
    EXPECT_FALSE(Enabled("ReloadFlash"));
    WriteText(PathOf("a.hex"), IntelPlain);
    LoadFlash(PathOf("a.hex"));
    EXPECT_TRUE(Enabled("ReloadFlash"));

    // Clearing keeps the name, so Reload stays available and brings the data back.
    Window->Dispatch([this] { Window->ClearFlashBufferExecute(); });
    EXPECT_EQ(Flash().GetValue(0), 0xFF);
    EXPECT_TRUE(Enabled("ReloadFlash"));
    // The dialog remembers another file than the buffer's own (as after an import of old projects).
    WriteText(PathOf("other.bin"), std::string("\xAA\x55", 2));
    Window->LoadFlashd.FileName = PathOf("other.bin");
    Window->PageControl1->setCurrentWidget(Window->StatusSheet);
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "0|Flash: File Reloaded - 00:00");
    EXPECT_EQ(Flash().GetValue(0), 0x01);
    EXPECT_EQ(Window->PageControl1->currentWidget(), Window->FlashTab);
    EXPECT_EQ(LogLine(-2), "Reloading: Flash Intel Hex File");

    // A reload that does not fit, or finds a damaged text, keeps the image it had.
    WriteText(PathOf("a.hex"), IntelBeyond);
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "2|Flash: File Reloaded - Warning: Bad data or file larger than device ");
    EXPECT_EQ(Flash().GetValue(0), 0x01);
    EXPECT_TRUE(AllStatus(Flash(), ps_normal));
    WriteText(PathOf("a.hex"), ":0400000001020304F2\r\n:0400040005060708\r\n");
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "2|Flash: File not reloaded - \"" + PathOf("a.hex") +
                                        "\" line 2: the count says 4 data bytes, the line holds 3");
    EXPECT_EQ(Flash().GetValue(0), 0x01);
    EXPECT_EQ(Flash().GetValue(4), 0xFF);
    EXPECT_FALSE(Window->Busy());

    // A wrong checksum reloads, with a warning.
    WriteText(PathOf("a.hex"), ":0400000001020304F2\r\n:0400040005060708D0\r\n:00000001FF\r\n");
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "2|Flash: File Reloaded - Warning: wrong checksum in line 2");
    EXPECT_EQ(Flash().GetValue(4), 0x05);
    EXPECT_TRUE(AllStatus(Flash(), ps_normal));

    // A file that became binary reloads as binary and names the file in the caption.
    WriteText(PathOf("a.hex"), std::string("\xAA\x55", 2));
    Window->SetCaptionFile("");
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "0|File Load: File loaded (as a Binary file) - 00:00");
    EXPECT_EQ(Flash().GetValue(0), 0xAA);
    EXPECT_EQ(Caption(), "Halvex - Flash: " + PathOf("a.hex"));

    WriteText(PathOf("a.hex"), std::string(Flash().Size() + 1, '\xAA'));
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "2|File Load - Warning: file larger than device");
    EXPECT_EQ(Flash().GetValue(1), 0x55);
    EXPECT_TRUE(AllStatus(Flash(), ps_failed));

    // A file that vanished is reported and ends the frame.
    std::filesystem::remove(PathOf("a.hex"));
    Window->Dispatch([this] { Window->ReloadFlashExecute(); });
    EXPECT_EQ(Window->StatusText().rfind("2|Error: ", 0), 0u) << Window->StatusText();
    EXPECT_FALSE(Window->Busy());
}

TEST_F(BufferFiles, ReloadEEPROMMessages) {
    EXPECT_FALSE(Enabled("ReloadEEPROM"));
    WriteText(PathOf("e.hex"), IntelPlain);
    LoadEEPROM(PathOf("e.hex"));
    EXPECT_TRUE(Enabled("ReloadEEPROM"));
    EEPROM().SetValue(0, 0x99);
    Window->Dispatch([this] { Window->ReloadEEPROMExecute(); });
    EXPECT_EQ(Window->StatusText(), "0|EEPROM: File Reloaded - 00:00");
    EXPECT_EQ(EEPROM().GetValue(0), 0x01);
    EXPECT_EQ(LogLine(-2), "EEPROM: Loading Intel Hex File");

    WriteText(PathOf("e.hex"), IntelBeyond);
    Window->Dispatch([this] { Window->ReloadEEPROMExecute(); });
    EXPECT_EQ(Window->StatusText(),
              "2|EEPROM: File Reloaded - Warning: Bad data or file larger than device ");

    WriteText(PathOf("e.hex"), "");
    Window->Dispatch([this] { Window->ReloadEEPROMExecute(); });
    EXPECT_EQ(Window->StatusText(),
              "2|EEPROM: File not reloaded - \"" + PathOf("e.hex") + "\": the file is empty");
    EXPECT_EQ(EEPROM().GetValue(0), 0x01);
}

TEST_F(BufferFiles, SaveWritesTheFormatOfTheChosenEntry) {
    for (std::uint32_t a = 0; a < 4; ++a)
        Flash().SetValue(a, static_cast<std::uint8_t>(a + 1));
    Flash().SetValue(0x1234, 0xAA);
    struct TCase {
        int Entry;
        int Detected; // what detection finds in the written file
    };
    const TCase cases[] = {
        {1, ft_intel_mds}, {2, ft_intel_mds},       {3, ft_motorola_exorciser}, {4, ft_ext_tektronix},
        {5, ft_tektronix}, {6, ft_atmel_generic16}, {7, ft_atmel_generic8},     {8, ft_binary},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entry);
        const std::string path = PathOf("saved" + std::to_string(c.Entry));
        Files.SaveAnswer = {path, c.Entry};
        Window->Dispatch([this] { Window->SaveFlashExecute(); });
        EXPECT_EQ(Window->StatusText(), "0|Flash: File Saved (" + path + ") - 00:00");
        const TFileLoad back = TFileLoader::LoadFile(path, Flash().Size());
        EXPECT_EQ(back.Result, fl_loaded);
        EXPECT_EQ(back.FileType, c.Detected);
        for (const std::uint32_t a : {0u, 3u, 4u, 0x1234u, 0x1235u})
            EXPECT_EQ(back.Image.GetValue(a), Flash().GetValue(a)) << a;
    }
    ASSERT_FALSE(Files.Saved.empty());
    EXPECT_EQ(Files.Saved[0].Title, "Select file for Intel Hex file Save");
    EXPECT_TRUE(Files.Saved[0].OverwritePrompt);
    EXPECT_EQ(
        Files.Saved[0].Filter,
        "Intel Hex (*hex)|*.hex|Intel Hex - Full listing (*.hex)|*.hex|Motorola (*.s)|*.s|Extended "
        "Tektronix (*.tek)|*.tek|Tektronix (*.tek|*.tek|Atmel Generic 16-bit (*.hex)|*.hex|Atmel Generic "
        "8-bit (*.hex)|*.hex|Binary (*.bin)|*.bin");
    EXPECT_EQ(Flash().GetFileName(), "");
    EXPECT_EQ(Caption(), "Halvex");
}

TEST_F(BufferFiles, SaveRefusalsWriteNothingAndKeepTheOldFile) {
    Flash().SetValue(0x10000, 0xBB); // beyond the 4-digit addresses of Tektronix
    const std::string path = PathOf("old.tek");
    WriteText(path, "old");
    const std::size_t files = FileCount();
    struct TCase {
        std::optional<std::pair<std::string, int>> Answer;
        std::string Status;
    };
    const TCase cases[] = {
        {std::nullopt, "2|Flash: Save Cancelled"},
        {std::pair{path, 5}, "2|Flash: Save Failed (" + path + ") - Tektronix cannot address above FFFFh"},
        {std::pair{path, 9}, "2|Flash: Save Failed - Unknown File Format"},
        {std::pair{path, 0}, "2|Flash: Save Failed - Unknown File Format"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        Files.SaveAnswer = c.Answer;
        Window->Dispatch([this] { Window->SaveFlashExecute(); });
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(ReadText(path), "old");
        EXPECT_EQ(FileCount(), files);
        EXPECT_FALSE(Window->Busy());
    }

    Files.SaveAnswer = {PathOf("e.hex"), 1};
    Window->Dispatch([this] { Window->SaveEEPROMExecute(); });
    EXPECT_EQ(Window->StatusText(), "0|EEPROM: Saved (" + PathOf("e.hex") + ") - 00:00");
    EXPECT_EQ(ReadText(PathOf("e.hex")), ":00000001FF\r\n");
    Files.SaveAnswer.reset();
    Window->Dispatch([this] { Window->SaveEEPROMExecute(); });
    EXPECT_EQ(Window->StatusText(), "2|EEPROM: Save Cancelled");

    // Save Flash is always offered; without a project it is refused before any dialog.
    Window->FlashViewer->SetData(nullptr);
    Window->EEPROMViewer->SetData(nullptr);
    Window->Project.reset();
    const std::size_t asked = Files.Saved.size();
    Window->Dispatch([this] { Window->SaveFlashExecute(); });
    EXPECT_EQ(Window->StatusText(), "2|Flash: Save Failed - No Project");
    EXPECT_EQ(Files.Saved.size(), asked);
    EXPECT_FALSE(Window->Busy());
}

TEST_F(BufferFiles, EnableRulesFollowTheDeviceTheFileNamesAndTheProgrammer) {
    EXPECT_TRUE(Enabled("LoadFlash"));
    EXPECT_TRUE(Enabled("LoadEEPROM"));
    EXPECT_TRUE(Enabled("SaveEEPROM"));
    EXPECT_TRUE(Enabled("ClearEEPROMBuffer"));
    EXPECT_TRUE(Enabled("ClearFlashBuffer"));

    SelectDeviceWithoutEEPROM();
    for (const char* name : {"LoadEEPROM", "SaveEEPROM", "ClearEEPROMBuffer", "ReloadEEPROM", "ViewEEPROM"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled("SaveFlash"));

    Window->Programmer.reset();
    for (const char* name : {"LoadFlash", "ClearFlashBuffer"})
        EXPECT_FALSE(Enabled(name)) << name;
    for (const char* name : {"SaveFlash", "ViewFlash", "ViewFuses", "ViewStatus"})
        EXPECT_TRUE(Enabled(name)) << name;
}

TEST_F(BufferFiles, CtrlOOpensTheFlashDialogAndLoads) {
    ShowActive();
    WriteText(PathOf("k.hex"), IntelPlain);
    Files.OpenAnswers.push_back(PathOf("k.hex"));
    QTest::keyClick(Window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Files.Opened.size(), 1u);
    EXPECT_EQ(Files.Opened[0].Title, "Load Flash");
    EXPECT_EQ(Window->StatusText(), "0|Flash File Load: File loaded (Intel Intellex 8/MDS) - 00:00");
    EXPECT_EQ(Flash().GetValue(1), 0x02);

    // Without a programmer the shortcut does nothing.
    Window->Programmer.reset();
    QTest::keyClick(Window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Files.Opened.size(), 1u);
}

TEST_F(BufferFiles, FunctionKeysBringThePagesToTheFrontAndTheCaptionFollows) {
    ShowActive();
    WriteText(PathOf("f.hex"), IntelPlain);
    LoadFlash(PathOf("f.hex"));
    QTabWidget& pages = *Window->PageControl1;

    QTest::keyClick(Window.get(), Qt::Key_F12);
    EXPECT_EQ(pages.currentWidget(), Window->FuseSheet);
    EXPECT_TRUE(Checked("ViewFuses"));
    EXPECT_EQ(Caption(), "Halvex - Flash: " + PathOf("f.hex"));

    // The EEPROM buffer has no file name.
    QTest::keyClick(Window.get(), Qt::Key_F11);
    EXPECT_EQ(pages.currentWidget(), Window->EEPROMTab);
    EXPECT_EQ(Caption(), "Halvex");
    EXPECT_TRUE(Checked("ViewEEPROM"));
    EXPECT_FALSE(Checked("ViewFuses"));

    QTest::keyClick(Window.get(), Qt::Key_F10);
    EXPECT_EQ(pages.currentWidget(), Window->FlashTab);
    EXPECT_EQ(Caption(), "Halvex - Flash: " + PathOf("f.hex"));

    // F11 does nothing while the EEPROM page is disabled.
    pages.setTabEnabled(pages.indexOf(Window->EEPROMTab), false);
    QTest::keyClick(Window.get(), Qt::Key_F11);
    EXPECT_EQ(pages.currentWidget(), Window->FlashTab);

    Window->Dispatch([this] { Window->ViewStatusExecute(); });
    EXPECT_EQ(pages.currentWidget(), Window->StatusSheet);
}

TEST_F(BufferFiles, MenusOfferTheCommands) {
    QMenu* view = nullptr;
    for (QAction* entry : Window->menuBar()->actions())
        if (entry->text() == "&View") view = entry->menu();
    ASSERT_NE(view, nullptr);
    QAction* fuses = nullptr;
    for (QAction* item : view->actions())
        if (item->text().startsWith("Fuses && &Lockbits")) fuses = item;
    ASSERT_NE(fuses, nullptr);
    EXPECT_TRUE(fuses->text().endsWith("\tF12")) << fuses->text().toStdString();
    fuses->trigger();
    EXPECT_EQ(Window->PageControl1->currentWidget(), Window->FuseSheet);
    Window->RunUpdates();
    EXPECT_TRUE(fuses->isChecked());

    for (const auto& [name, caption, shortcut] : {std::tuple{"LoadFlash", "&Flash...", "Ctrl+O"},
                                                  {"LoadEEPROM", "&EEPROM...", "Ctrl+Alt+O"},
                                                  {"ReloadFlash", "&Flash", "Ctrl+R"},
                                                  {"ReloadEEPROM", "&EEPROM", "Ctrl+Alt+R"},
                                                  {"ViewFlash", "&Flash", "F10"},
                                                  {"ViewEEPROM", "&EEPROM", "F11"},
                                                  {"ViewFuses", "View Fuses", "F12"},
                                                  {"ViewStatus", "&Status", ""}}) {
        EXPECT_EQ(Action(name).text(), caption) << name;
        EXPECT_EQ(Action(name).shortcut().toString(), shortcut) << name;
    }
}

TEST_F(BufferFiles, SavingWhileAnOperationRunsLeavesItsFrameOpen) {
    Flash().SetValue(0, 0x12);
    Window->StartOp("Flash: Programming", "");
    Files.SaveAnswer = {PathOf("during.hex"), 1};
    Window->Dispatch([this] { Window->SaveFlashExecute(); });
    EXPECT_TRUE(Window->Busy());
    EXPECT_EQ(Window->StatusText(), "1|Flash: Programming");
    EXPECT_EQ(Files.Boxes, std::vector<std::string>{"Flash: File Saved (" + PathOf("during.hex") + ")"});
    EXPECT_EQ(TFileLoader::LoadFile(PathOf("during.hex"), Flash().Size()).FileType, ft_intel_mds);

    Files.SaveAnswer.reset();
    Window->Dispatch([this] { Window->SaveEEPROMExecute(); });
    EXPECT_EQ(Files.Boxes.size(), 1u);
    EXPECT_TRUE(Window->Busy());
    Window->EndOp("Flash: Programming Complete", "");
}

TEST_F(BufferFiles, ViewPopUpsOfferTheBufferFileCommands) {
    // The buffer-file entries come first; the device commands follow them.
    const auto texts = [](const QMenu* menu) {
        std::vector<std::string> items;
        for (const QAction* item : menu->actions())
            items.push_back(FromQ(item->text()));
        items.resize(3);
        return items;
    };
    EXPECT_EQ(texts(Window->FLASHPOPUP),
              (std::vector<std::string>{"Load New Flash File\tCtrl+O", "Reload Flash File\tCtrl+R",
                                        "Clear Flash Buffer"}));
    EXPECT_EQ(texts(Window->EEPROMPOPUP),
              (std::vector<std::string>{"Load New EEPROM File\tCtrl+Alt+O", "Reload EEPROM File\tCtrl+Alt+R",
                                        "Clear EEPROM Buffer"}));

    WriteText(PathOf("p.hex"), IntelPlain);
    LoadFlash(PathOf("p.hex"));
    Window->FLASHPOPUP->actions()[2]->trigger();
    EXPECT_EQ(Flash().GetValue(0), 0xFF);
    Window->RunUpdates();
    QAction* reload = Window->FLASHPOPUP->actions()[1];
    EXPECT_TRUE(reload->isEnabled());
    reload->trigger();
    EXPECT_EQ(Window->StatusText(), "0|Flash: File Reloaded - 00:00");
    EXPECT_EQ(Flash().GetValue(0), 0x01);
}

// Names in any letters, typed into the real dialogs: the program reads and writes the file of that
// name, and the status line, the log, the caption and a saved log name it as it was typed.
TEST_F(BufferFiles, FilesUnderAnyNameLoadSaveAndShowAsTyped) {
    TTypingPrompts typing;
    SetPrompts(&typing);
    const QString folder = PathToQ(Folder);
    std::filesystem::create_directory(PathOf("T\u00e9l\u00e9chargements"));
    const char* const names[] = {
        "T\u00e9l\u00e9chargements/fw.hex",
        "\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430.hex",
        "\u56fa\u4ef6.hex",
        "my image.hex",
    };
    WriteText(PathOf("reference.hex"), IntelPlain);
    ASSERT_TRUE(Window->LoadFlashFile(PathOf("reference.hex")));
    ASSERT_TRUE(TFileLoader::SaveToFile(PathOf("reference.out"), Flash(), ft_intel_mds).Saved());
    const std::string written = ReadText(PathOf("reference.out"));
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        const std::string path = PathOf(name);
        WriteText(path, Intel32);
        typing.Names.emplace_back(folder, QString::fromUtf8(name));
        Window->Dispatch([this] { Window->LoadFlashExecute(); });
        EXPECT_EQ(Flash().GetFileName(), path);
        EXPECT_EQ(Flash().GetValue(0x10000), 0x01);
        EXPECT_EQ(Window->windowTitle(), ShownText("Halvex - " + Window->CaptionFile()));
        Window->PageControl1->setCurrentWidget(Window->StatusSheet);
        Window->PageControl1->setCurrentWidget(Window->FlashTab);
        EXPECT_EQ(Window->windowTitle(), "Halvex - Flash: " + QString::fromUtf8(path));

        WriteText(PathOf("reference.hex"), IntelPlain);
        ASSERT_TRUE(Window->LoadFlashFile(PathOf("reference.hex")));
        typing.Names.emplace_back(folder, QString::fromUtf8(name + ".out"));
        Window->Dispatch([this] { Window->SaveFlashExecute(); });
        EXPECT_EQ(ReadText(path + ".out"), written);
        const QString saved = "Flash: File Saved (" + QString::fromUtf8(path + ".out") + ") - 00:00";
        EXPECT_EQ(Window->StatusPanel->toolTip(), saved);
        EXPECT_EQ(Window->ListBox1->item(Window->ListBox1->count() - 1)->text(), saved);
    }
    // The saved log holds the names' own bytes.
    typing.Names.emplace_back(folder, QString::fromUtf8("\u0436\u0443\u0440\u043d\u0430\u043b.log"));
    Window->SaveStatus1Click();
    const std::string log = ReadText(PathOf("\u0436\u0443\u0440\u043d\u0430\u043b.log"));
    for (const std::string name : names)
        EXPECT_NE(log.find("Flash: File Saved (" + PathOf(name) + ".out) - 00:00\r\n"), std::string::npos)
            << log;

    // A name with bytes that are not UTF-8, as the dialog lists it, is refused there: nothing loads.
    const std::string partly = "fw-\xE9t\xE9.hex";
    WriteText(PathOf(partly), Intel32);
    typing.Names.emplace_back(folder, PathToQ(partly));
    const std::string status = Window->StatusText();
    Window->Dispatch([this] { Window->LoadFlashExecute(); });
    ASSERT_EQ(typing.Warnings.size(), 1u);
    EXPECT_TRUE(typing.Warnings[0].contains("cannot be used")) << typing.Warnings[0].toStdString();
    EXPECT_EQ(Window->StatusText(), status);
    EXPECT_EQ(Flash().GetFileName(), PathOf("reference.hex"));
    EXPECT_TRUE(typing.Questions.empty());
}

// Two names that Latin-1 would both turn into "????????.hex" are two files: the second save writes
// a file of its own, with no question, and leaves the first as it was.
TEST_F(BufferFiles, NamesAlikeInLatin1AreTwoFiles) {
    TTypingPrompts typing;
    SetPrompts(&typing);
    const std::string first = "\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430.hex";
    const std::string second = "\u0448\u0438\u0432\u0430\u0440\u043e\u043f\u043a.hex";
    WriteText(PathOf("image.hex"), IntelPlain);
    ASSERT_TRUE(Window->LoadFlashFile(PathOf("image.hex")));
    typing.Names.emplace_back(PathToQ(Folder), QString::fromUtf8(first));
    Window->Dispatch([this] { Window->SaveFlashExecute(); });
    const std::string firstText = ReadText(PathOf(first));
    Flash().SetValue(0, 0x55);
    typing.Names.emplace_back(PathToQ(Folder), QString::fromUtf8(second));
    Window->Dispatch([this] { Window->SaveFlashExecute(); });

    EXPECT_TRUE(typing.Questions.empty());
    EXPECT_TRUE(typing.Warnings.empty());
    EXPECT_EQ(ReadText(PathOf(first)), firstText);
    EXPECT_NE(ReadText(PathOf(second)), firstText);
    EXPECT_NE(ReadText(PathOf(second)).find(":0400000055020304"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(PathOf("????????.hex")));
}

// The caption's shortened path keeps whole characters of the path on either side of the dots.
TEST_F(BufferFiles, ALongPathInAnyLettersIsShortenedBetweenItsCharacters) {
    std::string folder = Folder + "/";
    for (int i = 0; i < 100; ++i)
        folder += "\u0436";
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/\u043e\u0431\u0440\u0430\u0437.hex";
    WriteText(path, IntelPlain);
    LoadFlash(path);

    const std::string prefix = "Flash: ";
    const std::string caption = Window->CaptionFile();
    ASSERT_EQ(caption.rfind(prefix, 0), 0u);
    const std::size_t dots = caption.find("...");
    ASSERT_NE(dots, std::string::npos) << caption;
    const std::string head = caption.substr(prefix.size(), dots - prefix.size());
    const std::string tail = caption.substr(dots + 3);
    EXPECT_TRUE(path.starts_with(head));
    EXPECT_TRUE(path.ends_with(tail));
    EXPECT_FALSE(PathToQ(head + tail).contains(QChar::ReplacementCharacter)) << caption;
    EXPECT_EQ(Window->windowTitle(), "Halvex - " + QString::fromUtf8(caption));
}
