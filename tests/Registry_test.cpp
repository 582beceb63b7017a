#include "model/Exceptions.h"
#include "model/SettingsStore.h"
#include "platform/RegIniFile.h"
#include "platform/Registry.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

const std::string Global = RegistryRoot + "\\GLOBAL";

class RegistryFileTest : public TempFolderTest {
protected:
    std::string RegistryFile() const { return Folder + "/config/halvex/registry"; }
};

} // namespace

TEST_F(RegistryFileTest, FileLivesUnderTheConfigFolder) {
    EXPECT_EQ(TRegistry::DefaultFileName(), RegistryFile());
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", Folder.c_str(), 1);
    for (const char* config : {"relative/ignored", ""}) {
        ::setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(TRegistry::DefaultFileName(), Folder + "/.config/halvex/registry");
    }
    ::setenv("HOME", home.c_str(), 1);
}

TEST_F(RegistryFileTest, LoadingAMissingKeyCreatesNothing) {
    TISPSettings s;
    s.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATmega8", 1);
    TRegIniFile key(Global);
    s.LoadGroup(key, 1);
    EXPECT_TRUE(s.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(Folder + "/config"));
}

TEST_F(RegistryFileTest, EnvironmentRoundTripKeepsUnknownSectionsAndTheKeysOwnValues) {
    std::filesystem::create_directories(Folder + "/config/halvex");
    WriteText(RegistryFile(), "[Software\\Corvel\\Halvex\\GLOBAL]\n"
                              "direct=kept\n"
                              "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT]\n"
                              "LASTDEVICE=ATmega8\n"
                              "ECRregister=32\n"
                              "[Software\\Corvel\\Halvex\\GLOBAL\\UNKNOWN]\n"
                              "a=b\n"
                              "[Software\\Corvel\\Halvex\\PROJECTS\\old]\n"
                              "[Software\\Other]\n");
    TISPSettings s;
    {
        TRegIniFile key(Global);
        s.LoadGroup(key, 1);
    }
    EXPECT_EQ(s.ReadInteger("environment", "ecrREGISTER", 0), 32);
    EXPECT_EQ(s.ReadString("ENVIRONMENT", "direct", "-"), "-");
    s.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATtiny12", 1);
    s.WriteValue("ENVIRONMENT", "LASTHARDWARE", "HALVEX", 1);
    s.WriteValue("HALVEX", "PARTIALWRITE", true, 1);
    s.WriteValue("CONFIG", "DEVICE", "not in the environment", 0);
    {
        TRegIniFile key(Global);
        s.SaveGroup(key, 1);
    }
    EXPECT_EQ(ReadText(RegistryFile()), "[Software\\Corvel\\Halvex\\GLOBAL]\n"
                                        "direct=kept\n"
                                        "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT]\n"
                                        "LASTDEVICE=ATtiny12\n"
                                        "ECRregister=32\n"
                                        "LASTHARDWARE=HALVEX\n"
                                        "[Software\\Corvel\\Halvex\\GLOBAL\\UNKNOWN]\n"
                                        "a=b\n"
                                        "[Software\\Corvel\\Halvex\\GLOBAL\\HALVEX]\n"
                                        "PARTIALWRITE=True\n"
                                        "[Software\\Corvel\\Halvex\\PROJECTS\\old]\n"
                                        "[Software\\Other]\n");
}

// Keys below the sections, as a newer version or another tool writes them, are no section of the
// store and come back as they were, in their place, whatever the save does with the sections above.
TEST_F(RegistryFileTest, KeysNestedBelowTheSectionsRoundTripUnchanged) {
    std::filesystem::create_directories(Folder + "/config/halvex");
    const std::string nested = "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT\\Newer]\n"
                               "Mode=2\n"
                               "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT\\Newer\\Deeper]\n"
                               "x=50%25\n";
    const std::string tool = "[Software\\Corvel\\Halvex\\GLOBAL\\TOOL\\Sub]\n"
                             "a=b\n";
    const std::string kept = "[Software\\Corvel\\Halvex\\GLOBAL\\OLD\\Keep]\n"
                             "k=v\n";
    WriteText(RegistryFile(), "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT]\n"
                              "LASTDEVICE=ATmega8\n" +
                                  nested + tool +
                                  "[Software\\Corvel\\Halvex\\GLOBAL\\OLD]\n"
                                  "gone=1\n" +
                                  kept);
    TISPSettings s;
    s.LoadGroup(TRegIniFile(Global), 1);
    EXPECT_EQ(s.Entries().size(), 2u);
    s.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATtiny12", 1);
    s.DeleteSection(1, "OLD");
    TRegIniFile key(Global);
    s.SaveGroup(key, 1);
    EXPECT_EQ(ReadText(RegistryFile()), "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT]\n"
                                        "LASTDEVICE=ATtiny12\n" +
                                            nested + tool + kept);
}

TEST_F(RegistryFileTest, SavingAnEmptyGroupLeavesTheKeyWithoutSections) {
    TISPSettings s;
    TRegIniFile key(Global);
    s.SaveGroup(key, 1);
    const TRegistry reg;
    EXPECT_TRUE(reg.KeyExists("software\\corvel\\halvex\\global"));
    EXPECT_TRUE(reg.SubKeyNames(Global).empty());
    EXPECT_EQ(ReadText(RegistryFile()), "[Software\\Corvel\\Halvex\\GLOBAL]\n");
}

TEST_F(RegistryFileTest, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling) {
    TRegistry reg;
    reg.WriteString("Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT", "LastDevice", "ATmega8");
    reg.WriteString("SOFTWARE\\corvel\\halvex\\global\\environment", "LASTDEVICE", "ATmega128");
    EXPECT_EQ(reg.SubKeyNames("software\\CORVEL\\Halvex\\Global"), std::vector<std::string>{"ENVIRONMENT"});
    EXPECT_EQ(reg.Values(Global + "\\Environment"), (std::vector<TNameValue>{{"LastDevice", "ATmega128"}}));
    EXPECT_FALSE(reg.KeyExists(Global + "\\ENVIRONMEN"));
    EXPECT_TRUE(reg.Values(Global + "\\missing").empty());
}

TEST_F(RegistryFileTest, SubkeysListAndDeleteUnderEachRootApart) {
    const std::string roots[] = {"Software\\Corvel\\Ferlac\\PROJECTS\\",
                                 "Software\\Pirox\\Halvex\\PROJECTS\\"};
    TRegistry::Update(RegistryFile(), [&](TRegistry& reg) {
        reg.WriteString(roots[0] + "job", "CONFIG", "x");
        reg.WriteString(roots[1] + "job\\CONFIG", "DEVICE", "ATmega8");
        reg.WriteString(roots[1] + "other\\CONFIG", "DEVICE", "ATtiny12");
    });
    TRegIniFile second(roots[1]);
    EXPECT_EQ(second.ReadSections(), (std::vector<std::string>{"job", "other"}));
    second.DeleteSubKey("JOB");
    second.UpdateFile();

    const TRegistry reg;
    EXPECT_EQ(reg.SubKeyNames(roots[0]), std::vector<std::string>{"job"});
    EXPECT_EQ(reg.SubKeyNames(roots[1]), std::vector<std::string>{"other"});
    // An old project key loads like any other key: its subkeys are the sections.
    TISPSettings s;
    TRegIniFile project(roots[1] + "other");
    s.LoadGroup(project, 0);
    EXPECT_EQ(s.ReadString("CONFIG", "DEVICE", ""), "ATtiny12");
}

TEST_F(RegistryFileTest, AnyBytesInNamesAndValuesRoundTripWithoutBreakingTheLayout) {
    const std::string odd = "a=b;[c] %41 \r\n[X]\ny=z\t ";
    TRegistry::Update(RegistryFile(), [&](TRegistry& reg) {
        reg.WriteString(RegistryRoot + "\\k[1]", odd, odd);
        reg.WriteString(RegistryRoot + "\\" + odd, "n", "");
    });
    const std::string text = ReadText(RegistryFile());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    const TRegistry reg;
    EXPECT_EQ(reg.Values(RegistryRoot + "\\k[1]"), (std::vector<TNameValue>{{odd, odd}}));
    EXPECT_EQ(reg.Values(RegistryRoot + "\\" + odd), (std::vector<TNameValue>{{"n", ""}}));
}

TEST_F(RegistryFileTest, ADamagedFileIsReportedWithItsLine) {
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"a=b\n", "line 1: a value must follow a key line"},
        {"[k]\n\n; note\nnot a value\n", "line 4: \"=\" expected"},
        {"[k\n", "line 1: \"]\" expected at the end of a key line"},
        {"[k]\na=%4\n", "line 2: \"%\" must be followed by two hex digits"},
        {"[\\\\]\n", "line 1: key name expected"},
    };
    std::filesystem::create_directories(Folder + "/config/halvex");
    for (const auto& c : cases) {
        WriteText(RegistryFile(), c.Text);
        try {
            TRegistry reg;
            ADD_FAILURE() << c.Text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Registry file \"" + RegistryFile() + "\", " + c.Message);
        }
        EXPECT_EQ(ReadText(RegistryFile()), c.Text);
    }
}

TEST_F(RegistryFileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    TISPSettings s;
    s.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATmega8", 1);
    {
        TRegIniFile key(Global);
        s.SaveGroup(key, 1);
    }
    const std::string old = ReadText(RegistryFile());

    // A section name that is no single key name is refused before anything is written.
    s.WriteValue("A\\B", "k", "v", 1);
    TRegIniFile key(Global);
    EXPECT_THROW(s.SaveGroup(key, 1), Exception);
    EXPECT_EQ(ReadText(RegistryFile()), old);
    // The registry and the lock file the first save left, and nothing else.
    EXPECT_EQ(NamesIn(Folder + "/config/halvex"), (std::set<std::string>{"registry", "registry.lock"}));

    // A config folder that cannot exist.
    WriteText(PathOf("plain"), "x");
    ::setenv("XDG_CONFIG_HOME", PathOf("plain").c_str(), 1);
    TISPSettings t;
    TRegIniFile blocked(Global);
    try {
        t.SaveGroup(blocked, 1);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find(PathOf("plain/halvex")), std::string::npos) << e.Message;
    }
}
