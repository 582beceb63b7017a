// One registry file under several windows: each save writes only its own window's changes into the
// file as it is then, under the lock file beside it.

#include "model/Exceptions.h"
#include "model/SettingsStore.h"
#include "platform/RegIniFile.h"
#include "platform/Registry.h"
#include "platform/WriteLock.h"

#include "HostileFiles.h"
#include "MessageOf.h"
#include "TempFolder.h"
#include "VirtualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

const std::string Global = RegistryRoot + "\\GLOBAL";
const std::string Env = "[Software\\Corvel\\Halvex\\GLOBAL\\ENVIRONMENT]\n";
const std::string Steps = "[Software\\Corvel\\Halvex\\GLOBAL\\AUTOPROGRAM]\n";
const std::string Old = "[Software\\Corvel\\Halvex\\GLOBAL\\OLD]\n";

// A window's store: the environment as it read it at its start, and what it read.
struct TWindow {
    TISPSettings Store;
    TPlaceContents Loaded;

    TWindow() { Loaded = Store.LoadGroup(TRegIniFile(Global), EnvironmentGroup); }
    void Close() const {
        TRegIniFile environment(Global);
        Store.SaveGroupChanges(environment, EnvironmentGroup, Loaded);
    }
};

class SharedRegistry : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        std::filesystem::create_directories(Folder + "/config/halvex");
    }
    std::string RegistryFile() const { return Folder + "/config/halvex/registry"; }
    std::string LockFile() const { return Folder + "/config/halvex/registry.lock"; }
};

using TChange = std::function<void(TISPSettings&)>;

void Write(TISPSettings& s, const char* section, const char* key, const char* value) {
    s.WriteValue(section, key, std::string(value), EnvironmentGroup);
}

} // namespace

// Both windows read the file before either closes; `First` closes first.
TEST_F(SharedRegistry, EachCloseWritesOnlyItsOwnWindowsChanges) {
    const std::string start =
        Env + "lastdevice=ATmega8\nECRregister=0\n" + Steps + "0=False\n3=False\n" + Old + "x=1\n";
    const TChange none = [](TISPSettings&) {};
    const struct {
        const char* What;
        TChange First;
        TChange Second;
        std::string After;
    } cases[] = {
        {"a step the first stored survives the second's close without a change",
         [](TISPSettings& s) { s.WriteValue("AUTOPROGRAM", "3", true, EnvironmentGroup); }, none,
         Env + "lastdevice=ATmega8\nECRregister=0\n" + Steps + "0=False\n3=True\n" + Old + "x=1\n"},
        {"both change one value: the later close's value stays",
         [](TISPSettings& s) { Write(s, "ENVIRONMENT", "lastdevice", "ATmega16"); },
         [](TISPSettings& s) { Write(s, "ENVIRONMENT", "lastdevice", "ATtiny12"); },
         Env + "lastdevice=ATtiny12\nECRregister=0\n" + Steps + "0=False\n3=False\n" + Old + "x=1\n"},
        {"each changes another value of one section: both stay",
         [](TISPSettings& s) { Write(s, "ENVIRONMENT", "lastdevice", "ATmega16"); },
         [](TISPSettings& s) { s.WriteValue("ENVIRONMENT", "ECRregister", 32, EnvironmentGroup); },
         Env + "lastdevice=ATmega16\nECRregister=32\n" + Steps + "0=False\n3=False\n" + Old + "x=1\n"},
        // The store writes names exactly, so this is an entry of its own, of the value read.
        {"a value written again as it was read, under other letter case, is no change",
         [](TISPSettings& s) { Write(s, "ENVIRONMENT", "lastdevice", "ATmega16"); },
         [](TISPSettings& s) { Write(s, "Environment", "LASTDEVICE", "ATmega8"); },
         Env + "lastdevice=ATmega16\nECRregister=0\n" + Steps + "0=False\n3=False\n" + Old + "x=1\n"},
        {"a section the first no longer has is erased, and the second, which kept it unchanged, leaves it so",
         [](TISPSettings& s) { s.DeleteSection(EnvironmentGroup, "OLD"); }, none,
         Env + "lastdevice=ATmega8\nECRregister=0\n" + Steps + "0=False\n3=False\n"},
        {"a section the later close no longer has goes whole, with what the first added to it",
         [](TISPSettings& s) { Write(s, "OLD", "y", "2"); },
         [](TISPSettings& s) { s.DeleteSection(EnvironmentGroup, "OLD"); },
         Env + "lastdevice=ATmega8\nECRregister=0\n" + Steps + "0=False\n3=False\n"},
        {"steps replaced by fewer lose the missing ones, and keep a step the other added",
         [](TISPSettings& s) { Write(s, "AUTOPROGRAM", "5", "True"); },
         [](TISPSettings& s) {
             s.DeleteSection(EnvironmentGroup, "AUTOPROGRAM");
             s.WriteValue("AUTOPROGRAM", "0", true, EnvironmentGroup);
         },
         Env + "lastdevice=ATmega8\nECRregister=0\n" + Steps + "0=True\n5=True\n" + Old + "x=1\n"},
        {"two entries of one name in the store: the later one's value is the store's",
         [](TISPSettings& s) {
             Write(s, "ENVIRONMENT", "LASTDEVICE", "ATmega16");
             Write(s, "NEW", "a", "1");
         },
         none,
         Env + "lastdevice=ATmega16\nECRregister=0\n" + Steps + "0=False\n3=False\n" + Old + "x=1\n" +
             "[Software\\Corvel\\Halvex\\GLOBAL\\NEW]\na=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteText(RegistryFile(), start);
        TWindow first;
        TWindow second;
        c.First(first.Store);
        c.Second(second.Store);
        first.Close();
        second.Close();
        EXPECT_EQ(ReadText(RegistryFile()), c.After);
    }
}

// The store of a window that changed nothing holds what it read; a close leaves the file byte for
// byte as another window wrote it meanwhile, and a first run's close creates the key.
TEST_F(SharedRegistry, ACloseWithoutChangesLeavesWhatAnotherWindowStored) {
    TWindow idle;
    TWindow busy;
    Write(busy.Store, "ENVIRONMENT", "LASTDEVICE", "ATmega16");
    busy.Close();
    const std::string written = ReadText(RegistryFile());
    idle.Close();
    EXPECT_EQ(ReadText(RegistryFile()), written);
    EXPECT_EQ(written, Env + "LASTDEVICE=ATmega16\n");

    std::filesystem::remove(RegistryFile());
    const TWindow empty;
    empty.Close();
    EXPECT_EQ(ReadText(RegistryFile()), "[Software\\Corvel\\Halvex\\GLOBAL]\n");
}

// What another window writes after this one's place read the file, before it writes, is kept too:
// the file is read again under the lock.
TEST_F(SharedRegistry, AWriteBetweenReadingAndWritingIsKept) {
    TRegIniFile late(Global);
    late.WriteString("ENVIRONMENT", "LASTDEVICE", "ATmega8");
    TRegIniFile early(Global);
    early.WriteString("AUTOPROGRAM", "3", "True");
    early.UpdateFile();
    late.UpdateFile();
    EXPECT_EQ(ReadText(RegistryFile()), Steps + "3=True\n" + Env + "LASTDEVICE=ATmega8\n");
    // The place reads the file as written.
    EXPECT_EQ(late.ReadSections(), (std::vector<std::string>{"AUTOPROGRAM", "ENVIRONMENT"}));
}

// A value the window started with by default, not read from the file, goes in only where the file
// holds none of that name as the save writes it, also when another window stored one after this
// window's place read the file; a default the window changed since is its own change.
TEST_F(SharedRegistry, ADefaultAWindowStartedWithGoesInOnlyWhereTheFileHasNone) {
    TWindow window;
    Write(window.Store, "ENVIRONMENT", "LASTDEVICE", "ATtiny12");
    Write(window.Store, "ENVIRONMENT", "LASTHARDWARE", "HALVEX");
    Write(window.Store, "AUTOPROGRAM", "3", "False");
    const TPlaceContents started = window.Store.GroupContents(EnvironmentGroup);
    Write(window.Store, "AUTOPROGRAM", "3", "True");

    TRegIniFile environment(Global);
    TRegIniFile other(Global);
    other.WriteString("ENVIRONMENT", "lastdevice", "ATmega16");
    other.WriteString("AUTOPROGRAM", "3", "False");
    other.UpdateFile();
    window.Store.SaveGroupChanges(environment, EnvironmentGroup, window.Loaded, started);
    EXPECT_EQ(ReadText(RegistryFile()),
              Env + "lastdevice=ATmega16\nLASTHARDWARE=HALVEX\n" + Steps + "3=True\n");
}

// A lock that does not come is reported after a bounded wait, measured on the process clock, and
// nothing is written; the lock file is the one thing a save leaves beside the registry.
TEST_F(SharedRegistry, ALockHeldElsewhereFailsTheSaveWithAMessageAndWritesNothing) {
    WriteText(RegistryFile(), Env + "LASTDEVICE=ATmega8\n");
    TWindow window;
    Write(window.Store, "ENVIRONMENT", "LASTDEVICE", "ATmega16");
    const std::string before = Fingerprint(RegistryFile());
    TVirtualClockScope time;
    const auto realStart = std::chrono::steady_clock::now();
    {
        const TWriteLock other(RegistryFile(), LockFile(), 0);
        EXPECT_EQ(MessageOf([&] { window.Close(); }),
                  "Cannot write \"" + RegistryFile() + "\": another program has held its lock file \"" +
                      LockFile() + "\" for 5 seconds; nothing was written");
    }
    EXPECT_GE(time.Virtual.NowNs(), std::uint64_t{5'000'000'000});
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
    EXPECT_EQ(Fingerprint(RegistryFile()), before);

    // Released, the lock is there for the next save.
    window.Close();
    EXPECT_EQ(ReadText(RegistryFile()), Env + "LASTDEVICE=ATmega16\n");
    EXPECT_EQ(NamesIn(Folder + "/config/halvex"), (std::set<std::string>{"registry", "registry.lock"}));
}

TEST_F(SharedRegistry, ALockFileThatCannotBeOpenedFailsTheSave) {
    std::filesystem::create_directory(LockFile());
    TWindow window;
    EXPECT_EQ(MessageOf([&] { window.Close(); }), "Cannot write \"" + RegistryFile() +
                                                      "\": cannot open its lock file \"" + LockFile() +
                                                      "\": Is a directory; nothing was written");
    EXPECT_FALSE(std::filesystem::exists(RegistryFile()));
}

// A save killed between its temporary write and the rename leaves the temporary file; the next save
// of the registry removes such files of its own folder under the lock, and nothing else: not another
// save's temporary file, not a look-alike, not the registry's temporaries of another folder.
TEST_F(SharedRegistry, ASaveRemovesTheTemporaryFilesEarlierRegistrySavesLeft) {
    const std::string folder = Folder + "/config/halvex";
    const std::string elsewhere = Folder + "/other";
    std::filesystem::create_directories(elsewhere);
    for (const char* left :
         {".halvex-registry-0123456789ABCDEF.tmp", ".halvex-registry-FEDCBA9876543210.tmp"})
        WriteText(folder + "/" + left, Env + "LASTDEVICE=ATmega8\n");
    const std::set<std::string> kept = {".halvex-0123456789ABCDEF.tmp", ".halvex-registry-0123.tmp",
                                        ".halvex-registry-0123456789abcdef.tmp",
                                        "registry-0123456789ABCDEF.tmp"};
    for (const std::string& name : kept)
        WriteText(folder + "/" + name, "x");
    std::filesystem::create_directory(folder + "/.halvex-registry-00000000000000AA.tmp");
    WriteText(elsewhere + "/.halvex-registry-0123456789ABCDEF.tmp", "x");

    TWindow window;
    Write(window.Store, "ENVIRONMENT", "LASTDEVICE", "ATmega16");
    window.Close();
    std::set<std::string> after = kept;
    after.insert({"registry", "registry.lock", ".halvex-registry-00000000000000AA.tmp"});
    EXPECT_EQ(NamesIn(folder), after);
    EXPECT_EQ(NamesIn(elsewhere), (std::set<std::string>{".halvex-registry-0123456789ABCDEF.tmp"}));
    EXPECT_EQ(ReadText(RegistryFile()), Env + "LASTDEVICE=ATmega16\n");
}
