#include "platform/PpdevPort.h"

#include "platform/PortFailure.h"
#include "platform/PortPins.h"

#include <charconv>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

std::string PpdevDevicePath(int n) {
    return "/dev/parport" + std::to_string(n - 1);
}

TPpdevPort::TPpdevPort(TPpdevSystem& system) : System(system) {}

TPpdevPort::~TPpdevPort() {
    Release(Port);
}

bool TPpdevPort::Claim(int n, TClaim& claim) {
    const int fd = System.Open(PpdevDevicePath(n));
    if (fd < 0) return false;
    if (System.Ioctl(fd, PPCLAIM, nullptr)) {
        System.Close(fd);
        return false;
    }
    TClaim c{fd, 0, 0};
    if (System.Ioctl(fd, PPRDATA, &c.Data) || System.Ioctl(fd, PPRCONTROL, &c.Control)) {
        Release(c);
        return false;
    }
    claim = c;
    return true;
}

void TPpdevPort::Release(TClaim& claim) {
    if (claim.Fd < 0) return;
    // Nothing is left to do when the release fails: the close ends the claim anyway.
    System.Ioctl(claim.Fd, PPRELEASE, nullptr);
    System.Close(claim.Fd);
    claim = TClaim{};
}

void TPpdevPort::SetActive(int instance) {
    if (instance == 0) {
        Release(Port);
        Instance = 0;
        Ports = 0;
        IsAcquired = false;
        return;
    }
    if ((instance != 1 && instance != 2) || Instance != 0) return;
    if (!Claim(Selected, Port)) return;
    Instance = instance;
    Ports = 0;
    while (Ports < MaxPorts && System.Exists(PpdevDevicePath(Ports + 1)))
        ++Ports;
    if (Ports < Selected) Ports = Selected;
}

void TPpdevPort::SetCurrentLPT(int n) {
    if (n < 1 || n > MaxPorts || n == Selected) return;
    if (Instance == 0) {
        Selected = n;
        return;
    }
    TClaim next;
    if (!Claim(n, next)) return;
    Release(Port);
    Port = next;
    Selected = n;
    IsAcquired = false;
}

std::uint32_t TPpdevPort::BasePortAddress() const {
    if (Instance == 0) return 0;
    const auto text =
        System.ReadText("/proc/sys/dev/parport/parport" + std::to_string(Selected - 1) + "/base-addr");
    if (!text) return 0;
    std::uint32_t base = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    if (std::from_chars(first, last, base).ec != std::errc()) return 0;
    return base;
}

void TPpdevPort::Request(unsigned long request, std::uint8_t* value) {
    if (const std::error_code failure = System.Ioctl(Port.Fd, request, value))
        throw PortAccessFailure(failure);
}

void TPpdevPort::WriteRegister(unsigned long request, std::uint8_t& shadow, std::uint8_t value) {
    // The shadow holds what the register holds.
    if (value == shadow) return;
    std::uint8_t v = value;
    Request(request, &v);
    shadow = value;
}

void TPpdevPort::SetPin(int n, bool level) {
    if (Instance == 0) throw PortNotOpen();
    const TPinBinding* pin = PinBinding(n);
    if (!pin || pin->Register == reg_status) return;
    if (pin->Register == reg_data)
        WriteRegister(PPWDATA, Port.Data, WithPinLevel(Port.Data, *pin, level));
    else
        WriteRegister(PPWCONTROL, Port.Control, WithPinLevel(Port.Control, *pin, level));
}

bool TPpdevPort::Pin(int n) {
    if (Instance == 0) throw PortNotOpen();
    const TPinBinding* pin = PinBinding(n);
    if (!pin) return false;
    switch (pin->Register) {
    case reg_data:
        return PinLevel(Port.Data, *pin);
    case reg_control:
        return PinLevel(Port.Control, *pin);
    case reg_status:
        break;
    }
    std::uint8_t status = 0;
    Request(PPRSTATUS, &status);
    return PinLevel(status, *pin);
}

void TPpdevPort::SetDataPort(std::uint8_t value) {
    if (Instance == 0) throw PortNotOpen();
    WriteRegister(PPWDATA, Port.Data, value);
}

std::unique_ptr<TLptPort> CreatePpdevPort() {
    return std::make_unique<TPpdevPort>();
}
