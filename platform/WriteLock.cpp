#include "platform/WriteLock.h"

#include "model/Exceptions.h"
#include "model/HexConversions.h"
#include "platform/Clock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Short against the time a save takes, long against the time an attempt takes.
constexpr std::uint32_t RetryMs = 20;

std::string Seconds(std::uint32_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

} // namespace

TWriteLock::TWriteLock(const std::string& file, const std::string& lockFile, std::uint32_t timeoutMs)
    : Fd(::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600)) {
    const auto fail = [&](const std::string& why) {
        const int error = errno;
        if (Fd >= 0) ::close(Fd);
        throw Exception("Cannot write " + Quoted(file) + ": " + why + ": " + std::strerror(error) +
                        "; nothing was written");
    };
    if (Fd < 0) fail("cannot open its lock file " + Quoted(lockFile));

    TClock& clock = Clock();
    const std::uint64_t deadline = clock.NowNs() + std::uint64_t{timeoutMs} * 1000000;
    while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) fail("cannot lock its lock file " + Quoted(lockFile));
        if (clock.NowNs() >= deadline) {
            ::close(Fd);
            throw Exception("Cannot write " + Quoted(file) + ": another program has held its lock file " +
                            Quoted(lockFile) + " for " + Seconds(timeoutMs) + "; nothing was written");
        }
        clock.SleepMs(RetryMs);
    }
}

TWriteLock::~TWriteLock() {
    ::close(Fd);
}
