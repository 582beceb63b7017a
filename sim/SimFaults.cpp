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
