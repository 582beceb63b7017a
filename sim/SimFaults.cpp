#include "sim/SimFaults.h"

void TSimFaults::Arm(TSimFault fault, std::size_t instructions, std::uint32_t pinWrites, TSimChip* other) {
    State = fsArmed;
    Fault = fault;
    StrikeAt = Chip->Log().size() + instructions;
    WritesLeft = pinWrites;
    Other = other;
}

void TSimFaults::OutputsChanged(std::uint32_t pinLevels) {
    if (State == fsArmed && Chip->Log().size() >= StrikeAt) Strike();
    if (State == fsStruck && Fault == sfBrownOut && WritesLeft-- == 0) {
        Chip->SetPowered(true);
        State = fsOver;
    }
    Cable.OutputsChanged(pinLevels);
}

void TSimFaults::Strike() {
    State = Fault == sfBrownOut ? fsStruck : fsOver;
    if (Fault == sfSwap) {
        Chip = Other;
        Cable.SetChip(Other);
        return;
    }
    Chip->SetPowered(false);
}

std::uint32_t TSimFaults::InputLevels() {
    const std::uint32_t levels = Cable.InputLevels();
    if (!Noise || !Struck() || Chip->ProgrammingMode()) return levels;
    Noise ^= Noise << 13;
    Noise ^= Noise >> 17;
    Noise ^= Noise << 5;
    const std::uint32_t miso = std::uint32_t{1} << TSimCable::kMiso;
    return (levels & ~miso) | (Noise & 1 ? miso : 0);
}
