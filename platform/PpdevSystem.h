#pragma once
// The few system calls the ppdev port makes, behind one seam so that the pin mapping and the
// failure paths can be exercised without a parallel port.

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

class TPpdevSystem {
public:
    virtual ~TPpdevSystem() = default;
    // A read-write descriptor of the device file, or -1.
    virtual int Open(const std::string& path) = 0;
    virtual void Close(int fd) = 0;
    // A ppdev request; `value` is the byte it reads or writes, nullptr for requests without one.
    // The system's error, empty on success.
    virtual std::error_code Ioctl(int fd, unsigned long request, std::uint8_t* value) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Whole text of a small file; nothing when it cannot be read.
    virtual std::optional<std::string> ReadText(const std::string& path) = 0;
};

// The calls of this machine: open(2), close(2), ioctl(2), stat(2) and a file read.
TPpdevSystem& SystemPpdev();
