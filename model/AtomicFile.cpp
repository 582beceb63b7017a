#include "model/AtomicFile.h"

#include "model/ISPDefs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static Exception FileError(const char* what, const std::string& path, int error) {
    return Exception(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A path through a plain file names no file either.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw FileError("Cannot open", path, errno);
    }
    std::string contents;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileError("Cannot read", path, error);
        }
        if (n == 0) break;
        contents.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return contents;
}

static bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

static std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a new file beside `path` with a name no one else holds; the umask applies as for any new file.
static int CreateTemporary(const std::string& path, std::string& tempPath) {
    for (unsigned attempt = 0;; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

void WriteFileAtomically(const std::string& path, std::string_view contents) {
    std::string tempPath;
    const int fd = CreateTemporary(path, tempPath);
    if (fd < 0) throw FileError("Cannot write", path, errno);

    struct stat old {};
    bool ok = WriteAll(fd, contents);
    if (ok && ::stat(path.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        throw FileError("Cannot write", path, error);
    }
    // The rename itself reaches the disk only with the folder.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
