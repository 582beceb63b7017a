#pragma once
// ppdev as the kernel offers it: device files with registers and claims, switches to break them,
// and optionally a far side of the connector (the simulated cable) on /dev/parport0.

#include "platform/LptPort.h"
#include "platform/PpdevSystem.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Connector levels of the PC port's registers, written out from the port's wiring so that the
// tests do not lean on the table under test: control bits 0, 1 and 3 and status bit 7 are inverted.
inline std::uint32_t OutputLevels(std::uint8_t data, std::uint8_t control) {
    std::uint32_t levels = std::uint32_t{data} << 2;
    if (!(control & 0x01)) levels |= 1u << 1;
    if (!(control & 0x02)) levels |= 1u << 14;
    if (control & 0x04) levels |= 1u << 16;
    if (!(control & 0x08)) levels |= 1u << 17;
    return levels;
}

inline std::uint8_t StatusByte(std::uint32_t inputLevels) {
    const auto at = [&](int pin) { return ((inputLevels >> pin) & 1) != 0; };
    return static_cast<std::uint8_t>((at(10) ? 0x40 : 0) | (at(11) ? 0 : 0x80) | (at(12) ? 0x20 : 0) |
                                     (at(13) ? 0x10 : 0) | (at(15) ? 0x08 : 0));
}

inline std::string RequestName(unsigned long request) {
    switch (request) {
    case PPCLAIM:
        return "claim";
    case PPRELEASE:
        return "release";
    case PPWDATA:
        return "wdata";
    case PPRDATA:
        return "rdata";
    case PPRSTATUS:
        return "rstatus";
    case PPWCONTROL:
        return "wcontrol";
    case PPRCONTROL:
        return "rcontrol";
    default:
        return "other";
    }
}

class TFakePpdev : public TPpdevSystem {
public:
    struct TDevice {
        std::uint8_t Data = 0;
        std::uint8_t Control = 0x0C;
        std::uint8_t Status = 0;
        bool Claimed = false;
        bool OpenFails = false;
        bool ClaimFails = false;
    };

    std::map<std::string, TDevice> Devices;
    std::map<std::string, std::string> Files;
    // Requests that fail with "No such device".
    std::set<std::string> FailingRequests;
    // Requests that still succeed before every request fails with "No such device".
    std::optional<int> RequestsLeft;
    // Drives the status inputs of /dev/parport0 and sees its outputs; not owned.
    TPortPeer* Peer = nullptr;
    std::map<int, std::string> Fds;
    std::vector<std::string> Log;

    int Open(const std::string& path) override {
        Log.push_back("open " + path);
        const auto d = Devices.find(path);
        if (d == Devices.end() || d->second.OpenFails) return -1;
        Fds[NextFd] = path;
        return NextFd++;
    }
    // As the kernel does, closing the file ends its claim.
    void Close(int fd) override {
        Log.push_back("close " + Fds.at(fd));
        Devices.at(Fds.at(fd)).Claimed = false;
        Fds.erase(fd);
    }
    std::error_code Ioctl(int fd, unsigned long request, std::uint8_t* value) override {
        const std::string name = RequestName(request);
        const std::string& path = Fds.at(fd);
        TDevice& d = Devices.at(path);
        Log.push_back(name + (value && name[0] == 'w' ? " " + std::to_string(*value) : ""));
        const std::error_code gone = std::make_error_code(std::errc::no_such_device);
        if (FailingRequests.count(name)) return gone;
        if (RequestsLeft && (*RequestsLeft)-- <= 0) return gone;
        const std::error_code refused = std::make_error_code(std::errc::invalid_argument);
        if (request == PPCLAIM) {
            if (d.ClaimFails || d.Claimed) return std::make_error_code(std::errc::device_or_resource_busy);
            d.Claimed = true;
            return {};
        }
        if (!d.Claimed) return refused;
        const bool wired = Peer && path == "/dev/parport0";
        switch (request) {
        case PPRELEASE:
            d.Claimed = false;
            break;
        case PPWDATA:
            d.Data = *value;
            if (wired) Peer->OutputsChanged(OutputLevels(d.Data, d.Control));
            break;
        case PPRDATA:
            *value = d.Data;
            break;
        case PPWCONTROL:
            d.Control = *value;
            if (wired) Peer->OutputsChanged(OutputLevels(d.Data, d.Control));
            break;
        case PPRCONTROL:
            *value = d.Control;
            break;
        case PPRSTATUS:
            *value = wired ? StatusByte(Peer->InputLevels()) : d.Status;
            break;
        default:
            return refused;
        }
        return {};
    }
    bool Exists(const std::string& path) override { return Devices.count(path) != 0; }
    std::optional<std::string> ReadText(const std::string& path) override {
        const auto f = Files.find(path);
        if (f == Files.end()) return std::nullopt;
        return f->second;
    }
    // The log since the last call.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }

private:
    int NextFd = 3;
};
