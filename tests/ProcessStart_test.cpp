#include "model/HelpContents.h"
#include "model/ProcessStart.h"
#include "model/ProgramPath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

TEST(ProcessStart, RunAndWaitReportsTheStartAndTheExitStatus) {
    const struct {
        std::vector<std::string> Argv;
        bool Started;
        int ExitCode;
    } cases[] = {
        {{"/bin/true"}, true, 0},
        {{"false"}, true, 1},
        {{"/bin/sh", "-c", "exit 7"}, true, 7},
        {{"/bin/sh", "-c", "kill -TERM $$"}, true, 128 + 15},
        // The arguments arrive as they stand: no shell splits or expands them.
        {{"/bin/sh", "-c", "test \"$1\" = 'a b;$(x) *'", "sh", "a b;$(x) *"}, true, 0},
    };
    for (const auto& c : cases) {
        const TRunResult r = RunAndWait(c.Argv);
        EXPECT_EQ(r.Started, c.Started) << c.Argv.back();
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Argv.back();
        EXPECT_EQ(r.Error, "") << c.Argv.back();
    }
}

TEST(ProcessStart, AProgramThatCannotStartIsReported) {
    const struct {
        std::vector<std::string> Argv;
        const char* Error;
    } cases[] = {
        {{"/no/such/program"}, "Cannot start \"/no/such/program\": No such file or directory"},
        {{"no-such-program-wendrix"}, "Cannot start \"no-such-program-wendrix\": No such file or directory"},
        {{"/tmp"}, "Cannot start \"/tmp\": Permission denied"},
        {{}, "Cannot start a program without a name"},
    };
    for (const auto& c : cases) {
        const TRunResult r = RunAndWait(c.Argv);
        EXPECT_FALSE(r.Started);
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_FALSE(StartProgram(c.Argv).Started);
    }
}

TEST(ProcessStart, StartProgramReturnsWithoutWaiting) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::fcntl(fds[1], F_SETFD, FD_CLOEXEC), 0);
    // The child blocks until the write end closes, so a start that waited would never return.
    const TRunResult r = StartProgram({"/bin/sh", "-c", "read x <&" + std::to_string(fds[0])});
    EXPECT_TRUE(r.Started);
    ::close(fds[1]);
    ::close(fds[0]);
}

TEST(HelpContents, TheHelpFileIsTakenFromTheProgramsFolder) {
    ASSERT_NE(ProgramFolder(), "");
    EXPECT_TRUE(ProgramFolder().starts_with('/'));
    EXPECT_TRUE(ProgramFolder().ends_with('/'));
    const std::string before = ProgramFolder();
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path("/tmp");
    EXPECT_EQ(HelpFilePath("ISP.CHM"), before + "ISP.CHM");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(HelpFilePath("/opt/help/ISP.CHM"), "/opt/help/ISP.CHM");
}
