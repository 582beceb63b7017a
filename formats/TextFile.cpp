#include "formats/TextFile.h"

#include "model/ISPDefs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& fileName, const std::string& what) {
    throw EFileLoader("Cannot read file \"" + fileName + "\": " + what);
}

class TFileHandle {
public:
    explicit TFileHandle(int fd) : Fd(fd) {}
    ~TFileHandle() {
        if (Fd >= 0) ::close(Fd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd;
};

}  // namespace

TReadStatus ReadWholeFile(const std::string& fileName, std::size_t limit, std::string& contents) {
    // Non-blocking, so that opening a FIFO without a writer cannot hang before the type test.
    const TFileHandle file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Fd < 0) Fail(fileName, std::strerror(errno));
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0) Fail(fileName, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) Fail(fileName, "not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > limit) return rs_too_large;

    std::string data(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    // One byte past the limit tells a file that grew meanwhile.
    for (;;) {
        if (have == data.size()) {
            if (data.size() > limit) return rs_too_large;
            data.resize(std::min(limit + 1, data.size() + 4096));
        }
        const ssize_t got = ::read(file.Fd, data.data() + have, data.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(fileName, std::strerror(errno));
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    data.resize(have);
    contents = std::move(data);
    return rs_read;
}

std::string ReadTextFile(const std::string& fileName) {
    std::string text;
    if (ReadWholeFile(fileName, MaxTextFileSize, text) == rs_too_large)
        Fail(fileName, "larger than " + std::to_string(MaxTextFileSize >> 20) + " MiB");
    return text;
}

TLines SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    TLines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}
