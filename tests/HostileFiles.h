#pragma once
// What a settings file's name can stand for besides a settings file: a FIFO (a blocking read would
// wait for a writer for ever), a link to /dev/zero (bytes without end), a folder and a sparse file of
// 2 GB. And a fingerprint of whatever is at a path, to show afterwards that nothing touched it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct THostilePlace {
    const char* Name;
    void (*Make)(const std::string& path);
    const char* Reason; // as the refusal states it
};

inline void MakeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}
inline void MakeZeroLink(const std::string& path) {
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0) << path;
}
inline void MakeFolder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
}
// Takes no disk space: the size alone is set.
inline void MakeSparse(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
}

inline const THostilePlace HostilePlaces[] = {
    {"FIFO", MakeFifo, "it is a FIFO, not a regular file"},
    {"link to /dev/zero", MakeZeroLink, "it is a device, not a regular file"},
    {"folder", MakeFolder, "it is a folder, not a regular file"},
    {"2 GB sparse file", MakeSparse, "it is larger than 16 MB"},
};

// The kind, size, link target and modification time of what is at `path`, and the bytes of a small
// regular file; "none" when nothing is there.
inline std::string Fingerprint(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "none";
    std::string print = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                        std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n > 0) print += " -> " + std::string(target, static_cast<std::size_t>(n));
    } else if (S_ISREG(info.st_mode) && info.st_size < (1 << 20)) {
        std::ifstream in(path, std::ios::binary);
        print += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return print;
}
