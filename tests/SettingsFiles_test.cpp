// The settings files under hostile contents and in odd places: the registry stand-in, INI files and
// project files are read only when they are regular text files of sane size, and saves replace
// the file a name leads to, never writing into something that is not a regular file.

#include "model/AtomicFile.h"
#include "model/Exceptions.h"
#include "model/SettingsStore.h"
#include "platform/IniFile.h"
#include "platform/ProjectFile.h"
#include "platform/RegIniFile.h"
#include "platform/Registry.h"

#include "HostileFiles.h"
#include "MessageOf.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace std::string_literals;

namespace {

// The readers of settings files, each over the path it reads, with how it begins a complaint about
// what the file holds.
struct TReader {
    const char* Name;
    std::function<void(const std::string& path)> Read;
    const char* ContentLead;
};

const TReader Registry{"registry", [](const std::string& path) { TRegistry registry(path); },
                       "Registry file "};
const TReader Ini{"INI file", [](const std::string& path) { TIniFile file(path); }, "Cannot read "};
const TReader Project{"project file", [](const std::string& path) { ReadProjectFile(path); },
                      "Not a project file: "};
const TReader* const Readers[] = {&Registry, &Ini, &Project};

// Eight bytes that open every PNG file, then the start of its first chunk.
const std::string PngStart = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;

class SettingsFiles : public TempFolderTest {};

} // namespace

TEST_F(SettingsFiles, AnythingButARegularFileOfSaneSizeIsRefusedAtOnceAndLeftAlone) {
    for (const TReader* reader : Readers)
        for (const THostilePlace& place : HostilePlaces) {
            SCOPED_TRACE(std::string(reader->Name) + " on a " + place.Name);
            const std::string path = PathOf("settings");
            std::filesystem::remove_all(path);
            place.Make(path);
            const std::string before = Fingerprint(path);
            EXPECT_EQ(MessageOf([&] { reader->Read(path); }),
                      "Cannot read \"" + path + "\": " + place.Reason);
            EXPECT_EQ(Fingerprint(path), before);
        }
}

TEST_F(SettingsFiles, DamagedTextsAreRefusedWithTheFileAndTheReason) {
    const struct {
        const TReader& Reader;
        std::string Text;
        std::string Message; // after the quoted path
    } cases[] = {
        {Registry, "[Software\\Corvel\\Hal", ", line 1: \"]\" expected at the end of a key line"},
        {Registry, PngStart, ", line 1: \"=\" expected"},
        {Registry, "[k]\nLASTDEVICE=ATmega8\0more\n"s,
         ", line 2: a zero byte, which the file holds only as %00"},
        {Ini, "[CONFIG]\r\nFLASHFILE=a.hex\0b.hex\r\n"s,
         ": line 2 holds a zero byte, which no settings text does"},
        {Project, "[CON", ": it has neither a [PROJECT] nor a [CONFIG] section"},
        {Project, "DEVICE=ATmega8\r\nHARDWARE=HALVEX\r\n",
         ": it has neither a [PROJECT] nor a [CONFIG] section"},
        {Project, "", ": it has neither a [PROJECT] nor a [CONFIG] section"},
        {Project, PngStart, ": line 3 holds a zero byte, which no settings text does"},
        {Project, "[CONFIG]\r\nDEVICE=ATmega8\r\nFLASHFILE=a.hex\0b.hex\r\n"s,
         ": line 3 holds a zero byte, which no settings text does"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Reader.Name) + ": " + c.Text);
        const std::string path = PathOf("settings");
        WriteText(path, c.Text);
        EXPECT_EQ(MessageOf([&] { c.Reader.Read(path); }),
                  c.Reader.ContentLead + ("\"" + path + "\"") + c.Message);
        EXPECT_EQ(ReadText(path), c.Text);
    }
}

TEST_F(SettingsFiles, AProjectFileNeedsOneOfItsSectionsInAnyLetterCase) {
    for (const char* text :
         {"[PROJECT]\r\n", "[config]\r\nDEVICE=ATmega8\r\n", "[Other]\r\n[ Config ]\r\n"}) {
        SCOPED_TRACE(text);
        WriteText(PathOf("p.prj"), text);
        EXPECT_NO_THROW(ReadProjectFile(PathOf("p.prj")));
    }
    try {
        ReadProjectFile(PathOf("missing.prj"));
        ADD_FAILURE();
    } catch (const EISPException& e) {
        EXPECT_EQ(e.Message, "Cannot open \"" + PathOf("missing.prj") + "\": there is no such file");
    }
}

TEST_F(SettingsFiles, AValueNamedTwiceReadsAsItsFirstLineEverywhere) {
    WriteText(PathOf("registry"), "[k]\nA=1\nB=2\na=3\n[K]\nb=4\nC=5\n");
    const TRegistry registry(PathOf("registry"));
    EXPECT_EQ(registry.Values("k"), (std::vector<TNameValue>{{"A", "1"}, {"B", "2"}, {"C", "5"}}));
    // A write of the program still replaces the value.
    TRegistry written(PathOf("registry"));
    written.WriteString("k", "a", "6");
    EXPECT_EQ(written.Values("k").front(), (TNameValue{"A", "6"}));

    WriteText(PathOf("p.prj"),
              "[CONFIG]\r\nDEVICE=ATmega8\r\ndevice=ATtiny13\r\n[Config]\r\nDEVICE=ATmega16\r\n");
    const TIniFile project = ReadProjectFile(PathOf("p.prj"));
    EXPECT_EQ(project.ReadString("CONFIG", "DEVICE", ""), "ATmega8");
    TISPSettings store;
    store.LoadGroup(project, ProjectGroup);
    EXPECT_EQ(store.ReadString("config", "device", ""), "ATmega8");
    EXPECT_EQ(store.Entries().size(), 1u);
}

TEST_F(SettingsFiles, WhatTheIniFileCannotReadBackIsRefusedOnWriting) {
    const struct {
        std::string Section, Key, Value;
    } cases[] = {
        {"CONFIG", "FLASHFILE", "a.hex\0[PROJECT]"s},
        {"CONFIG", "K\0"s, "v"},
        {"CON\0FIG"s, "K", "v"},
        {"CONFIG", "FLASHFILE", "a.hex "},
        {"CONFIG", "\tK", "v"},
        {" CONFIG", "K", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Section + "/" + c.Key + "/" + c.Value);
        TIniFile file(PathOf("p.prj"), "");
        EXPECT_THROW(file.WriteString(c.Section, c.Key, c.Value), Exception);
        EXPECT_EQ(file.Text(), "");
    }
    // Blanks and odd bytes inside names and values are kept.
    TIniFile file(PathOf("p.prj"), "");
    file.WriteString("A B", "k\tl", "x ; [y] =z\x01\xFF");
    file.UpdateFile();
    EXPECT_EQ(TIniFile(PathOf("p.prj")).ReadSectionValues("A B"),
              (std::vector<TNameValue>{{"k\tl", "x ; [y] =z\x01\xFF"}}));
}

TEST_F(SettingsFiles, SavingThroughALinkReplacesItsTargetAndKeepsTheLink) {
    std::filesystem::create_directory(PathOf("real"));
    WriteText(PathOf("real/job.prj"), "[CONFIG]\r\nDEVICE=old\r\n");
    ::chmod(PathOf("real/job.prj").c_str(), 0640);
    const struct {
        const char* Link;
        const char* Target; // as the link holds it
    } cases[] = {{"abs.prj", nullptr}, {"rel.prj", "real/job.prj"}, {"chain.prj", "rel.prj"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        const std::string target = c.Target ? c.Target : PathOf("real/job.prj");
        ASSERT_EQ(::symlink(target.c_str(), PathOf(c.Link).c_str()), 0);
        TISPSettings store;
        store.WriteValue("CONFIG", "DEVICE", std::string(c.Link), ProjectGroup);
        TIniFile file(PathOf(c.Link), "");
        store.SaveGroup(file, ProjectGroup);
        EXPECT_TRUE(std::filesystem::is_symlink(PathOf(c.Link)));
        EXPECT_EQ(ReadText(PathOf("real/job.prj")), "[CONFIG]\r\nDEVICE=" + std::string(c.Link) + "\r\n");
        EXPECT_EQ(std::filesystem::status(PathOf("real/job.prj")).permissions(),
                  std::filesystem::perms(0640));
    }
    // The temporary file went beside the target and is gone; nothing new beside the links.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("real")), {}), 1);
    EXPECT_EQ(FileCount(), 4u);

    // A link to nothing yet: the save creates the file it names.
    ASSERT_EQ(::symlink("real/new.prj", PathOf("new.prj").c_str()), 0);
    TIniFile fresh(PathOf("new.prj"), "[PROJECT]\r\n");
    fresh.UpdateFile();
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("new.prj")));
    EXPECT_EQ(ReadText(PathOf("real/new.prj")), "[PROJECT]\r\n");
}

TEST_F(SettingsFiles, ASaveNeverWritesIntoWhatIsNoRegularFile) {
    for (const THostilePlace& place : HostilePlaces) {
        if (std::string(place.Name) == "2 GB sparse file") continue; // a regular file: replaced as any
        SCOPED_TRACE(place.Name);
        const std::string path = PathOf("p.prj");
        std::filesystem::remove_all(path);
        place.Make(path);
        const std::string before = Fingerprint(path);
        TIniFile file(path, "[CONFIG]\r\n");
        const std::string reason = place.Reason;
        EXPECT_EQ(MessageOf([&] { file.UpdateFile(); }), "Cannot write \"" + path + "\": " + reason);
        EXPECT_EQ(Fingerprint(path), before);
        EXPECT_EQ(FileCount(), 1u);
    }
    // The registry's environment save as well.
    std::filesystem::remove_all(PathOf("p.prj"));
    std::filesystem::create_directories(PathOf("config/halvex"));
    MakeFifo(TRegistry::DefaultFileName());
    TISPSettings store;
    store.WriteValue("ENVIRONMENT", "LASTDEVICE", "ATmega8", EnvironmentGroup);
    EXPECT_NE(MessageOf([&] {
                  TRegIniFile environment(RegistryRoot + "\\GLOBAL");
                  store.SaveGroup(environment, EnvironmentGroup);
              }).find("it is a FIFO"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(TRegistry::DefaultFileName()));
}
