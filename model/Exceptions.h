#pragma once
// The program's exception classes, the per-address status set and the registry root.

#include <cstdint>
#include <exception>
#include <string>

// Base of every failure the program raises itself; carries a fixed English message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A failure that names where it happened: the hardware name of a driver, or empty for the data layer.
class EISPException : public Exception {
public:
    EISPException(std::string message, std::string source, std::string hint)
        : Exception(std::move(message)), Source(std::move(source)), Hint(std::move(hint)) {}

    std::string Source;
    std::string Hint;
};

// Told apart by class alone; the window's handler tests EISPException first, so none derives from it.
class EBadPort : public Exception {
    using Exception::Exception;
};
class EFirmwareMisMatch : public Exception {
    using Exception::Exception;
};
class EAbortOp : public Exception {
    using Exception::Exception;
};
class ETargetNotFound : public Exception {
    using Exception::Exception;
};
class EVerifyError : public Exception {
    using Exception::Exception;
};
class EBadCheckSum : public Exception {
    using Exception::Exception;
};

// Object-file failures.
class EFileLoader : public Exception {
    using Exception::Exception;
};
class EUnknownFileType : public EFileLoader {
    using EFileLoader::EFileLoader;
};

// Status of one buffer address: a set held in one byte.
using TProgStatus = std::uint8_t;
constexpr TProgStatus ps_normal = 0x01;
constexpr TProgStatus ps_programmed = 0x02;
constexpr TProgStatus ps_verified = 0x04;
constexpr TProgStatus ps_failed = 0x08;
constexpr TProgStatus ps_read = 0x10;

// The program's key under the current user.
inline const std::string RegistryRoot = "Software\\Corvel\\Halvex";
