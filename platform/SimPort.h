#pragma once
// A simulated parallel port: one port, LPT1 at 378h, whose connector is wired to a TPortPeer (the
// simulated cable and chip). Without a peer nothing drives the inputs and the port's pull-ups make
// every input pin read high. When the process clock is a virtual clock, every register access
// costs PortAccessNs of virtual time, as a real port access takes about a microsecond; reading an
// output pin and a write that changes nothing are no access. Failure switches let tests break the open, the
// port selection, the exclusive claim and, like an unplugged port, every access from some point on.

#include "platform/LptPort.h"
#include "platform/PortPins.h"

#include <cstdint>
#include <memory>
#include <optional>

class TSimPort : public TLptPort {
public:
    static constexpr std::uint64_t PortAccessNs = 1000;
    static constexpr std::uint32_t BaseAddress = 0x378;

    // Not owned; nullptr leaves the connector open.
    void Attach(TPortPeer* peer) { Peer = peer; }

    // While set, opening fails.
    void SetOpenFails(bool fails) { OpenFails = fails; }
    // While set, no port can be selected: CurrentLPT reads 0 and pin accesses fail as on a closed port.
    void SetSelectFails(bool fails);
    // While set, acquiring the port fails.
    void SetClaimFails(bool fails) { ClaimFails = fails; }
    // After `accesses` more register accesses every access fails (EBadPort, "No such device") until
    // RestoreAccesses.
    void FailAccessesAfter(std::uint64_t accesses) { AccessesLeft = accesses; }
    void RestoreAccesses() { AccessesLeft.reset(); }

    void SetActive(int instance) override;
    int Active() const override { return Instance; }
    int NumLPTs() const override { return Instance ? 1 : 0; }
    void SetCurrentLPT(int n) override;
    int CurrentLPT() const override { return Selected; }
    std::uint32_t BasePortAddress() const override { return Usable() ? BaseAddress : 0; }
    void SetPin(int n, bool level) override;
    bool Pin(int n) override;
    void SetDataPort(std::uint8_t value) override;
    std::uint8_t EcrPort() override;
    void SetEcrPort(std::uint8_t value) override;
    void SetAcquired(bool acquired) override;
    bool Acquired() const override { return IsAcquired; }

private:
    bool Usable() const { return Instance != 0 && Selected == 1; }
    static constexpr std::uint32_t DataPins = RegisterPinMask(reg_data);
    static constexpr std::uint32_t InputPins = InputPinMask();

    // Charges one access to a virtual clock; raises the port failure once accesses fail.
    void Access();
    void Changed();

    TPortPeer* Peer = nullptr;
    int Instance = 0;
    int Selected = 1;
    bool IsAcquired = false;
    bool OpenFails = false;
    bool SelectFails = false;
    bool ClaimFails = false;
    std::optional<std::uint64_t> AccessesLeft;
    // Connector levels of the output pins (bit n is pin n), kept up to date by every write so that
    // no access has to walk the pin table; the registers start cleared.
    std::uint32_t Outputs = PinLevels({}) & OutputPinMask();
    std::uint8_t Ecr = 0;
};

std::unique_ptr<TSimPort> CreateSimPort();
