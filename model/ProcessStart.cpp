#include "model/ProcessStart.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

static pid_t Spawn(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty() || argv[0].empty()) {
        error = "Cannot start a program without a name";
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child starts with no blocked signals and SIGPIPE at its default, whatever this process set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0].c_str(), nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = "Cannot start \"" + argv[0] + "\": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

static int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TRunResult RunAndWait(const std::vector<std::string>& argv) {
    TRunResult result;
    const pid_t pid = Spawn(argv, result.Error);
    if (pid < 0) return result;
    result.Started = true;
    result.ExitCode = WaitFor(pid);
    return result;
}

TRunResult StartProgram(const std::vector<std::string>& argv) {
    TRunResult result;
    const pid_t pid = Spawn(argv, result.Error);
    if (pid < 0) return result;
    result.Started = true;
    std::thread([pid] { WaitFor(pid); }).detach();
    return result;
}
