#pragma once
// Faults struck in front of the simulated cable at a chosen instruction: the chip's power taken away
// for good or for a number of pin writes (a brown-out), or the chip swapped for another one that no
// programming enable has reached (a clip that slipped onto the next board).

#include "platform/LptPort.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <cstddef>
#include <cstdint>

enum TSimFault { sfPowerCut, sfBrownOut, sfSwap };

class TSimFaults : public TPortPeer {
public:
    // Passes every pin write and read on to `cable`, on which `chip` hangs.
    TSimFaults(TSimCable& cable, TSimChip& chip) : Cable(cable), Chip(&chip) {}

    // Strikes `fault` before the first pin write after the chip has received `instructions` more
    // instructions; a brown-out lasts `pinWrites` writes, a swap puts `other` on the cable.
    void Arm(TSimFault fault, std::size_t instructions, std::uint32_t pinWrites = 0,
             TSimChip* other = nullptr);
    bool Struck() const { return State == fsStruck || State == fsOver; }
    // From the strike on, MISO floats while the chip on the cable is out of programming mode, as on a
    // board without a pull on the line: each read of it is a bit of noise from `seed`.
    void FloatMiso(std::uint32_t seed) { Noise = seed ? seed : 1; }

    void OutputsChanged(std::uint32_t pinLevels) override;
    std::uint32_t InputLevels() override;

private:
    enum TState { fsIdle, fsArmed, fsStruck, fsOver };

    void Strike();

    TSimCable& Cable;
    TSimChip* Chip;
    TState State = fsIdle;
    TSimFault Fault = sfPowerCut;
    std::size_t StrikeAt = 0;
    std::uint32_t WritesLeft = 0;
    TSimChip* Other = nullptr;
    std::uint32_t Noise = 0; // xorshift state; 0: MISO as the cable drives it
};
