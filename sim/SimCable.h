#pragma once
// The passive programming cable on the far side of a simulated parallel port: loop-backs for
// cable detection, buffers that drive the target only while both enables are low, and the
// target's SCK, MOSI, RESET and MISO lines.

#include "platform/LptPort.h"
#include "sim/SimChip.h"

#include <cstdint>

enum TLoopBack { lbConnected, lbOpen, lbStuckLow, lbStuckHigh };

class TSimCable : public TPortPeer {
public:
    // Pair 1 loops pin 3 back to pin 11, pair 2 pin 2 to pin 12.
    static constexpr int kSck = 6, kMosi = 7, kReset = 9, kMiso = 10, kEnable2 = 4, kEnable1 = 5;

    // `chip` (not owned) hangs on the target connector; nullptr: nothing is connected.
    explicit TSimCable(TSimChip* chip);

    void OutputsChanged(std::uint32_t pinLevels) override;
    std::uint32_t InputLevels() override;

    void SetLoopBack(int pair, TLoopBack state);
    // Another chip on the target connector (not owned); it sees the pins from the next write on.
    void SetChip(TSimChip* chip) { Chip = chip; }
    // Both buffer enables are low.
    bool Driving() const;

private:
    static bool Level(std::uint32_t pins, int n) { return (pins >> n) & 1; }
    bool LoopBackLevel(int pair, int fromPin) const;

    TSimChip* Chip;
    std::uint32_t Outputs = 0;
    TLoopBack Pairs[2] = {lbConnected, lbConnected};
};
