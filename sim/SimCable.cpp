#include "sim/SimCable.h"

TSimCable::TSimCable(TSimChip* chip) : Chip(chip) {}

bool TSimCable::Driving() const {
    return !Level(Outputs, kEnable1) && !Level(Outputs, kEnable2);
}

void TSimCable::OutputsChanged(std::uint32_t pinLevels) {
    Outputs = pinLevels;
    if (!Chip) return;
    // With the buffers off the target's pull-up lets it run.
    if (Driving())
        Chip->SetPins(Level(pinLevels, kReset), Level(pinLevels, kSck), Level(pinLevels, kMosi));
    else
        Chip->SetPins(true, false, false);
}

std::uint32_t TSimCable::InputLevels() {
    // Open status inputs read high.
    const bool miso = Chip && Driving() ? Chip->Miso() : true;
    return std::uint32_t{miso} << kMiso | std::uint32_t{LoopBackLevel(1, 3)} << 11 |
           std::uint32_t{LoopBackLevel(2, 2)} << 12 | std::uint32_t{1} << 13 | std::uint32_t{1} << 15;
}

void TSimCable::SetLoopBack(int pair, TLoopBack state) {
    if (pair == 1 || pair == 2) Pairs[pair - 1] = state;
}

bool TSimCable::LoopBackLevel(int pair, int fromPin) const {
    switch (Pairs[pair - 1]) {
    case lbConnected:
        return Level(Outputs, fromPin);
    case lbStuckLow:
        return false;
    case lbOpen:
    case lbStuckHigh:
        return true;
    }
    return true;
}
