#include "platform/PpdevSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TLinuxPpdev : public TPpdevSystem {
public:
    int Open(const std::string& path) override {
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }
    void Close(int fd) override { ::close(fd); }
    std::error_code Ioctl(int fd, unsigned long request, std::uint8_t* value) override {
        int rc;
        do {
            rc = ::ioctl(fd, request, value);
        } while (rc < 0 && errno == EINTR);
        return rc == 0 ? std::error_code() : std::error_code(errno, std::system_category());
    }
    bool Exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    std::optional<std::string> ReadText(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace

TPpdevSystem& SystemPpdev() {
    static TLinuxPpdev system;
    return system;
}
