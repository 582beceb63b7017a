#include "formats/TextFile.h"

#include "model/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string TooLarge = "larger than " + std::to_string(MaxTextFileSize >> 20) + " MiB";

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

// Opens the file for a whole read and makes the tests of TextFileProblem on what was opened, so
// that the file read is the file tested. Empty, with `size` set, when the file passes.
std::string OpenForReading(const std::string& fileName, TFileHandle& file, std::size_t& size) {
    // Non-blocking, so that opening a FIFO without a writer cannot hang before the type test.
    file.Fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.Fd < 0) return std::strerror(errno);
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (static_cast<std::uint64_t>(info.st_size) > MaxTextFileSize) return TooLarge;
    size = static_cast<std::size_t>(info.st_size);
    return "";
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& what) {
    throw EFileLoader("Cannot read file \"" + fileName + "\": " + what);
}

} // namespace

std::string TextFileProblem(const std::string& fileName) {
    TFileHandle file(-1);
    std::size_t size = 0;
    return OpenForReading(fileName, file, size);
}

std::string ReadTextFile(const std::string& fileName) {
    TFileHandle file(-1);
    std::size_t size = 0;
    if (const std::string problem = OpenForReading(fileName, file, size); !problem.empty())
        Fail(fileName, problem);

    // One byte more than the size seen, so that the end shows without growing the string; one byte
    // past the limit tells a file that grew meanwhile.
    std::string data(size + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (data.size() > MaxTextFileSize) Fail(fileName, TooLarge);
            data.resize(std::min(MaxTextFileSize + 1, data.size() + 4096));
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
    return data;
}

TLines SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    TLines lines;
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    while (start < end) {
        const char* stop = start;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        lines.emplace_back(start, static_cast<std::size_t>(stop - start));
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
        start = stop + 1;
    }
    return lines;
}
