#include "model/Exceptions.h"
#include "model/SettingsStore.h"
#include "platform/IniFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>

using namespace std::string_literals;

namespace {

struct TRead {
    const char* Section;
    const char* Key;
    const char* Expected;
};

struct TScenario {
    const char* Name;
    std::optional<std::string> FileIn; // nothing: no file at the start
    std::function<void(TISPSettings&, const std::string&)> Steps;
    std::vector<TRead> Reads;
    std::optional<std::string> FileOut; // nothing: the file must still not exist
};

void Load(TISPSettings& s, const std::string& path, std::uint8_t group) {
    TIniFile ini(path);
    s.LoadGroup(ini, group);
}

void Save(TISPSettings& s, const std::string& path, std::uint8_t group) {
    TIniFile ini(path);
    s.SaveGroup(ini, group);
}

class SettingsIni : public TempFolderTest {};

} // namespace

TEST_F(SettingsIni, Scenarios) {
    const TScenario scenarios[] = {
        {"a read ignores case and takes the first entry; a write matches exactly",
         "[project]\r\nflash=a.hex\r\n",
         [](TISPSettings& s, const std::string& p) {
             Load(s, p, 0);
             s.WriteValue("PROJECT", "FLASH", "b.hex", 0);
             ASSERT_EQ(s.Entries().size(), 2u);
             Save(s, p, 0);
         },
         {{"PROJECT", "FLASH", "a.hex"}, {"Project", "Flash", "a.hex"}},
         // The file's own lookup folds case too, so the second entry lands on the first one's line.
         "[project]\r\nflash=b.hex\r\n"},
        {"an existing entry keeps its group when written with another",
         std::nullopt,
         [](TISPSettings& s, const std::string& p) {
             s.WriteValue("S", "K", 1, 0);
             s.WriteValue("S", "K", 2, 1);
             Save(s, p, 1);
             EXPECT_EQ(ReadText(p), "");
             Save(s, p, 0);
         },
         {{"S", "K", "2"}},
         "[S]\r\nK=2\r\n"},
        {"a save erases every section of the file, known or not",
         "[OTHER]\r\nx=1\r\n\r\n[CONFIG]\r\nDEVICE=old\r\nFLASHFILE=a.hex\r\n",
         [](TISPSettings& s, const std::string& p) {
             s.WriteValue("CONFIG", "DEVICE", "ATmega8", 0);
             s.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATmega8", 1);
             Save(s, p, 0);
         },
         {},
         "[CONFIG]\r\nDEVICE=ATmega8\r\n"},
        {"a save of an empty group leaves a file without sections",
         "[A]\r\nb=c\r\n",
         [](TISPSettings& s, const std::string& p) { Save(s, p, 0); },
         {},
         ""},
        {"a load of a missing file leaves the group empty and creates no file",
         std::nullopt,
         [](TISPSettings& s, const std::string& p) {
             s.WriteValue("CONFIG", "DEVICE", "ATmega8", 0);
             Load(s, p, 0);
             EXPECT_TRUE(s.Entries().empty());
         },
         {{"CONFIG", "DEVICE", "<default>"}},
         std::nullopt},
        {"text forms of values; sections in order of their first entry",
         std::nullopt,
         [](TISPSettings& s, const std::string& p) {
             s.WriteValue("V", "I", -5, 0);
             s.WriteValue("W", "U", std::uint16_t{50}, 0);
             s.WriteValue("V", "B", true, 0);
             s.WriteValue("V", "F", false, 0);
             s.WriteValue("V", "S", "text", 0);
             s.WriteValue("V", "E", TSettingValue(), 0);
             Save(s, p, 0);
         },
         {{"v", "b", "True"}, {"W", "U", "50"}},
         "[V]\r\nI=-5\r\nB=True\r\nF=False\r\nS=text\r\nE=\r\n\r\n[W]\r\nU=50\r\n"},
        {"reading: CR LF, CR or LF; blanks around names; stray lines; a repeated section and key",
         "junk=1\n[ CONFIG ]\rDEVICE = ATmega8 \n\n; note\nnoequals\r\nHARDWARE=HALVEX\r\n"
         "[config]\nEXTRA=a=b\ndevice=ATtiny12\n"s,
         [](TISPSettings& s, const std::string& p) {
             Load(s, p, 0);
             Save(s, p, 0);
         },
         // The first line of a key is the one read, by the file and by the store alike.
         {{"config", "device", "ATmega8"}, {"CONFIG", "EXTRA", "a=b"}, {"", "junk", "<default>"}},
         "[CONFIG]\r\nDEVICE=ATmega8\r\nHARDWARE=HALVEX\r\nEXTRA=a=b\r\n"},
        {"a loaded key that exists exactly in another group goes into that entry",
         "[HALVEX]\r\nBASEPORT=1\r\n[CONFIG]\r\nDEVICE=ATmega8\r\n",
         [](TISPSettings& s, const std::string& p) {
             s.WriteValue("HALVEX", "BASEPORT", 0, 1);
             Load(s, p, 0);
             EXPECT_EQ(s.Entries().front().Group, 1);
             Save(s, p, 0);
         },
         {{"HALVEX", "BASEPORT", "1"}},
         "[CONFIG]\r\nDEVICE=ATmega8\r\n"},
    };
    for (const TScenario& c : scenarios) {
        SCOPED_TRACE(c.Name);
        const std::string path = PathOf("p.prj");
        std::filesystem::remove(path);
        if (c.FileIn) WriteText(path, *c.FileIn);
        TISPSettings s;
        c.Steps(s, path);
        for (const TRead& r : c.Reads)
            EXPECT_EQ(s.ReadValue(r.Section, r.Key, "<default>").Text(), r.Expected)
                << r.Section << "/" << r.Key;
        if (c.FileOut)
            EXPECT_EQ(ReadText(path), *c.FileOut);
        else
            EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(Settings, LoadedValuesAreTextAndTypedReadsFallBackToTheDefault) {
    struct TPlace : TSettingsPlace {
        std::vector<std::string> ReadSections() const override { return {"CONFIG"}; }
        std::vector<TNameValue> ReadSectionValues(std::string_view) const override {
            return {{"N", "42"},   {"NEG", "-7"},  {"PLUS", "+3"}, {"BAD", "12x"}, {"SPACE", "1 2"},
                    {"T", "true"}, {"F", "FALSE"}, {"ONE", "1"},   {"ZERO", "0"},  {"WORD", "yes"}};
        }
        void EraseSection(std::string_view) override {}
        void DeleteKey(std::string_view, std::string_view) override {}
        void WriteString(std::string_view, std::string_view, std::string_view) override {}
        void UpdateFile() override {}
    } place;
    TISPSettings s;
    s.LoadGroup(place, 0);
    for (const TSetting& e : s.Entries())
        EXPECT_TRUE(std::holds_alternative<std::string>(e.Value.Get()));

    EXPECT_EQ(s.ReadInteger("CONFIG", "N", 9), 42);
    EXPECT_EQ(s.ReadInteger("CONFIG", "NEG", 9), -7);
    EXPECT_EQ(s.ReadInteger("CONFIG", "PLUS", 9), 3);
    EXPECT_EQ(s.ReadInteger("CONFIG", "BAD", 9), 9);
    EXPECT_EQ(s.ReadInteger("CONFIG", "SPACE", 9), 9);
    EXPECT_EQ(s.ReadInteger("CONFIG", "T", 9), 9);
    EXPECT_EQ(s.ReadInteger("CONFIG", "MISSING", 9), 9);
    EXPECT_TRUE(s.ReadBoolean("CONFIG", "T", false));
    EXPECT_FALSE(s.ReadBoolean("CONFIG", "F", true));
    EXPECT_TRUE(s.ReadBoolean("CONFIG", "ONE", false));
    EXPECT_FALSE(s.ReadBoolean("CONFIG", "ZERO", true));
    EXPECT_TRUE(s.ReadBoolean("CONFIG", "WORD", true));
    EXPECT_FALSE(s.ReadBoolean("CONFIG", "WORD", false));
    EXPECT_EQ(s.ReadString("config", "n", "d"), "42");
    EXPECT_EQ(s.ReadString("CONFIG", "MISSING", "d"), "d");

    // Values the program wrote keep their type in memory.
    s.WriteValue("CONFIG", "HARDWAREDIAG", true, 0);
    s.WriteValue("CONFIG", "PROGSPEED", 3, 0);
    EXPECT_EQ(s.ReadValue("CONFIG", "HARDWAREDIAG", 0), TSettingValue(true));
    EXPECT_EQ(s.ReadInteger("CONFIG", "HARDWAREDIAG", 9), 1);
    EXPECT_EQ(s.ReadString("CONFIG", "PROGSPEED", ""), "3");
}

TEST(Settings, SectionAndGroupOperationsMatchNamesExactly) {
    TISPSettings s;
    s.WriteValue("AUTOPROGRAM", "0", true, 1);
    s.WriteValue("AUTOPROGRAM", "1", false, 0);
    s.WriteValue("autoprogram", "2", true, 1);
    s.WriteValue("PROJECT", "Version", 2, 0);

    s.DeleteSection(1, "AUTOPROGRAM");
    ASSERT_EQ(s.Entries().size(), 3u);
    EXPECT_EQ(s.Entries()[0].Key, "1");
    EXPECT_EQ(s.Entries()[1].Section, "autoprogram");
    // Reads and writes find the entries where they are now.
    EXPECT_EQ(s.ReadValue("AUTOPROGRAM", "0", "gone").Text(), "gone");
    EXPECT_EQ(s.ReadValue("AUTOPROGRAM", "2", "gone").Text(), "True");
    s.WriteValue("autoprogram", "2", false, 0);
    EXPECT_EQ(s.Entries()[1].Value, TSettingValue(false));
    ASSERT_EQ(s.Entries().size(), 3u);

    s.SetSectionGroup("PROJECT", 1);
    s.SetSectionGroup("AUTOPROGRAM", 1);
    EXPECT_EQ(s.Entries()[0].Group, 1);
    EXPECT_EQ(s.Entries()[2].Group, 1);

    s.WriteValue("CONFIG", "DEVICE", "ATmega8", 0);
    s.DeleteGroup(1);
    ASSERT_EQ(s.Entries().size(), 1u);
    EXPECT_EQ(s.Entries()[0].Key, "DEVICE");
    EXPECT_EQ(s.ReadString("config", "device", ""), "ATmega8");
    EXPECT_EQ(s.ReadString("PROJECT", "Version", "gone"), "gone");
}

TEST_F(SettingsIni, ALineBreakInANameOrValueIsRefusedAndTheFileKept) {
    const std::string path = PathOf("p.prj");
    const std::string old = "[CONFIG]\r\nDEVICE=ATmega8\r\n";
    const struct {
        const char* Section;
        const char* Key;
        const char* Value;
    } cases[] = {
        {"CONFIG", "FLASHFILE", "a.hex\r\n[PROJECT]\r\nVersion=9"},
        {"CONFIG", "FLASHFILE", "a\rb"},
        {"CONF\nIG", "K", "v"},
        {"CONFIG", "K\n", "v"},
        {"CONFIG", "A=B", "v"},
        {"CONFIG", "[PROJECT]", "v"},
    };
    for (const auto& c : cases) {
        WriteText(path, old);
        TISPSettings s;
        s.WriteValue("CONFIG", "DEVICE", "ATtiny12", 0);
        s.WriteValue(c.Section, c.Key, c.Value, 0);
        try {
            Save(s, path, 0);
            ADD_FAILURE() << "saved " << c.Key;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadText(path), old);
        EXPECT_EQ(FileCount(), 1u);
    }
}

TEST_F(SettingsIni, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::string path = PathOf("p.prj");
    const std::string old = "[CONFIG]\r\nDEVICE=ATmega8\r\n";
    WriteText(path, old);
    TISPSettings s;
    s.WriteValue("CONFIG", "FLASHFILE", std::string(4000, 'x'), 0);

    // Tests run as root, so a read-only folder would not stop the write; a file size limit does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        Save(s, path, 0);
    } catch (const Exception&) {
        raised = true;
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadText(path), old);
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(SettingsIni, SavingWhereNoFileCanBeIsReported) {
    WriteText(PathOf("plain"), "x");
    std::filesystem::create_directory(PathOf("folder"));
    for (const std::string& path : {PathOf("plain/p.prj"), PathOf("missing/p.prj"), PathOf("folder")}) {
        TISPSettings s;
        s.WriteValue("CONFIG", "DEVICE", "ATmega8", 0);
        EXPECT_THROW(Save(s, path, 0), Exception) << path;
    }
    EXPECT_EQ(ReadText(PathOf("plain")), "x");
    EXPECT_EQ(FileCount(), 2u);
}
