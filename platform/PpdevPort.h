#pragma once
// The parallel port through the kernel's ppdev interface. Port n is /dev/parport(n-1). Opening
// claims the selected port, so that a missing device, missing permission or a port in use fails
// the open itself; selecting another port while open claims that one instead or keeps the old one.
// The data and control registers are kept as shadow copies and written whole, and only when they
// change. Every request is checked: a failure on the open port raises EBadPort with the system's
// reason. ppdev gives no access to the extended control register, so the port behaves as one that
// has none.

#include "platform/LptPort.h"
#include "platform/PpdevSystem.h"

#include <cstdint>
#include <memory>
#include <string>

class TPpdevPort : public TLptPort {
public:
    // Highest port number tried.
    static constexpr int MaxPorts = 8;

    explicit TPpdevPort(TPpdevSystem& system = SystemPpdev());
    ~TPpdevPort() override;
    TPpdevPort(const TPpdevPort&) = delete;
    TPpdevPort& operator=(const TPpdevPort&) = delete;

    void SetActive(int instance) override;
    int Active() const override { return Instance; }
    int NumLPTs() const override { return Instance ? Ports : 0; }
    void SetCurrentLPT(int n) override;
    int CurrentLPT() const override { return Selected; }
    std::uint32_t BasePortAddress() const override;
    void SetPin(int n, bool level) override;
    bool Pin(int n) override;
    void SetDataPort(std::uint8_t value) override;
    std::uint8_t EcrPort() override { return 0; }
    void SetEcrPort(std::uint8_t) override {}
    // The port is claimed while open; acquiring only succeeds then.
    void SetAcquired(bool acquired) override { IsAcquired = acquired && Instance != 0; }
    bool Acquired() const override { return IsAcquired; }

private:
    struct TClaim {
        int Fd = -1;
        std::uint8_t Data = 0;
        std::uint8_t Control = 0;
    };
    // Opens and claims port n and reads its output registers; nothing on any failure.
    bool Claim(int n, TClaim& claim);
    void Release(TClaim& claim);
    // A request on the open port; a failure raises EBadPort with the system's reason.
    void Request(unsigned long request, std::uint8_t* value);
    void WriteRegister(unsigned long request, std::uint8_t& shadow, std::uint8_t value);

    TPpdevSystem& System;
    TClaim Port;
    int Instance = 0;
    int Selected = 1;
    int Ports = 0;
    bool IsAcquired = false;
};

std::string PpdevDevicePath(int n);
std::unique_ptr<TLptPort> CreatePpdevPort();
