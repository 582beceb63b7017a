#include "model/AtomicFile.h"

#include "model/Exceptions.h"
#include "model/HexConversions.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed before a save gives up, as the system's own path lookup does.
constexpr int LinkHopLimit = 40;

// A temporary file's name: the prefix, the caller's tag, 16 hex digits and the suffix.
constexpr std::string_view TemporaryPrefix = ".halvex-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryRandomDigits = 16;

Exception FileError(const char* what, const std::string& path, const std::string& reason) {
    return Exception(std::string(what) + " \"" + path + "\": " + reason);
}

Exception FileError(const char* what, const std::string& path, int error) {
    return FileError(what, path, std::strerror(error));
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

std::string NotRegular(mode_t mode) {
    return std::string("it is ") + KindOf(mode) + ", not a regular file";
}

std::string TooLarge(std::size_t limit) {
    constexpr std::size_t megabyte = 1 << 20;
    return "it is larger than " + (limit % megabyte == 0 ? std::to_string(limit / megabyte) + " MB"
                                                         : std::to_string(limit) + " bytes");
}

class TDescriptor {
public:
    explicit TDescriptor(int fd) : Fd(fd) {}
    ~TDescriptor() {
        if (Fd >= 0) ::close(Fd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

TFileRead Failure(TFileReadResult result, int error = 0) {
    TFileRead read;
    read.Result = result;
    read.Error = error;
    return read;
}

// Opens the file and checks what was opened, so that the file read is the file checked.
TFileRead Read(const std::string& path, std::size_t limit) {
    // Opening a FIFO without O_NONBLOCK waits for a writer.
    const TDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        return Failure(error == ENOENT || error == ENOTDIR ? fr_missing : fr_cannot_open, error);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return Failure(fr_cannot_read, errno);
    if (!S_ISREG(info.st_mode)) {
        TFileRead read = Failure(fr_not_regular);
        read.Mode = info.st_mode;
        return read;
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) return Failure(fr_too_large);
    TFileRead read;

    // One byte more than the size seen, so that the end shows without growing the string; one byte
    // past the limit tells a file that grew meanwhile.
    std::string& data = read.Contents;
    data.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (data.size() > limit) return Failure(fr_too_large);
            data.resize(std::min(limit + 1, data.size() + 4096));
        }
        const ssize_t got = ::read(file.Get(), data.data() + have, data.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failure(fr_cannot_read, errno);
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    data.resize(have);
    return read;
}

} // namespace

TFileRead ReadRegularFile(const std::string& path, std::size_t limit) {
    return Read(path, limit);
}

std::optional<std::string> ReadFileIfExists(const std::string& path, std::size_t limit) {
    TFileRead read = ReadRegularFile(path, limit);
    switch (read.Result) {
    case fr_ok:
        return std::move(read.Contents);
    case fr_missing:
        return std::nullopt;
    case fr_cannot_open:
        throw FileError("Cannot open", path, read.Error);
    case fr_cannot_read:
        throw FileError("Cannot read", path, read.Error);
    case fr_not_regular:
        throw FileError("Cannot read", path, NotRegular(read.Mode));
    case fr_too_large:
        break;
    }
    throw FileError("Cannot read", path, TooLarge(limit));
}

namespace {

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save of `path` replaces: the end of its chain of symbolic links, so that a link stays a
// link and the file it points to gets the new contents.
std::string SaveTarget(const std::string& path) {
    std::string target = path;
    for (int hop = 0; hop < LinkHopLimit; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) throw FileError("Cannot write", path, errno);
        link.resize(static_cast<std::size_t>(n));
        target = link.starts_with('/') ? link : FolderOf(target) + "/" + link;
    }
    throw FileError("Cannot write", path, ELOOP);
}

// Opens a new file in `folder` with a name no one else holds; the umask applies as for any new file.
// The name is short and hidden whatever the target's name, so that a target of the longest name a
// folder takes still has a temporary name beside it.
int CreateTemporary(const std::string& folder, std::string_view tag, std::string& tempPath) {
    std::random_device random;
    for (unsigned attempt = 0;; ++attempt) {
        tempPath = folder + "/" + std::string(TemporaryPrefix) + std::string(tag) + IntToHex(random(), 8) +
                   IntToHex(random(), 8) + std::string(TemporarySuffix);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

bool IsTemporaryOf(std::string_view name, std::string_view tag) {
    if (name.size() != TemporaryPrefix.size() + tag.size() + TemporaryRandomDigits + TemporarySuffix.size() ||
        !name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix))
        return false;
    name.remove_prefix(TemporaryPrefix.size());
    if (!name.starts_with(tag)) return false;
    name.remove_prefix(tag.size());
    return std::all_of(name.begin(), name.begin() + TemporaryRandomDigits,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

} // namespace

void RemoveLeftTemporaries(const std::string& folder, std::string_view tag) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, tag)) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

void WriteFileAtomically(const std::string& path, std::string_view contents, std::string_view tag) {
    const std::string target = SaveTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) throw FileError("Cannot write", path, NotRegular(old.st_mode));

    const std::string folder = FolderOf(target);
    std::string tempPath;
    const int fd = CreateTemporary(folder, tag, tempPath);
    if (fd < 0) throw FileError("Cannot write", path, errno);

    bool ok = WriteAll(fd, contents);
    if (ok && exists) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        throw FileError("Cannot write", path, error);
    }
    // The rename itself reaches the disk only with the folder.
    const TDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}
