#pragma once
// Turns for processes that read, change and write one shared file: an exclusive lock (flock) on a lock
// file beside it, held for the life of the object. The lock file holds nothing and stays in place:
// removing it would let a process lock a name that another has just replaced.

#include <cstdint>
#include <string>

class TWriteLock {
public:
    // Creates `lockFile` when needed and waits up to `timeoutMs` on the process clock for the lock.
    // Raises Exception, beginning "Cannot write" and the name of `file`, when the lock file cannot be
    // opened or locked or the lock does not come in time.
    TWriteLock(const std::string& file, const std::string& lockFile, std::uint32_t timeoutMs);
    ~TWriteLock();
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

private:
    int Fd;
};
