#pragma once
// The port the cable tests drive, with what the simulated one lacks: a record of the writes.

#include "platform/Clock.h"
#include "platform/SimPort.h"
#include "sim/SimCable.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TPinWrite {
    std::uint64_t TimeNs;
    int Pin;
    bool Level;
};

// A simulated port seen through a recorder: every pin write with its time. It can also stand for
// a port without the mode register, or for one where the target answers in one port mode only.
class TTracePort : public TLptPort {
public:
    explicit TTracePort(TSimPort& port) : Port(port) {}

    void SetActive(int instance) override { Port.SetActive(instance); }
    int Active() const override { return Port.Active(); }
    int NumLPTs() const override { return Port.NumLPTs(); }
    void SetCurrentLPT(int n) override {
        Port.SetCurrentLPT(n);
        Selections.push_back(n);
    }
    int CurrentLPT() const override { return Port.CurrentLPT(); }
    std::uint32_t BasePortAddress() const override { return Port.BasePortAddress(); }
    void SetPin(int n, bool level) override {
        Port.SetPin(n, level);
        Writes.push_back({Clock().NowNs(), n, level});
    }
    bool Pin(int n) override {
        const bool level = Port.Pin(n);
        if (n == TSimCable::kMiso && WorkingEcr && Port.EcrPort() != *WorkingEcr) return false;
        return level;
    }
    void SetDataPort(std::uint8_t value) override { Port.SetDataPort(value); }
    std::uint8_t EcrPort() override { return NoEcr ? 0 : Port.EcrPort(); }
    void SetEcrPort(std::uint8_t value) override {
        if (!NoEcr) Port.SetEcrPort(value);
    }
    void SetAcquired(bool acquired) override { Port.SetAcquired(acquired); }
    bool Acquired() const override { return Port.Acquired(); }

    // Writes of one pin, in order.
    std::vector<TPinWrite> WritesOf(int pin) const {
        std::vector<TPinWrite> result;
        for (const TPinWrite& w : Writes)
            if (w.Pin == pin) result.push_back(w);
        return result;
    }

    TSimPort& Port;
    std::vector<TPinWrite> Writes;
    std::vector<int> Selections; // every port number selected
    bool NoEcr = false;
    std::optional<std::uint8_t> WorkingEcr; // MISO reads low in every other mode
};
