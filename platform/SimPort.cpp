#include "platform/SimPort.h"

#include "platform/Clock.h"

#include <typeinfo>

void TSimPort::SetSelectFails(bool fails) {
    SelectFails = fails;
    if (fails) Selected = 0;
}

void TSimPort::SetActive(int instance) {
    if (instance == 0) {
        Instance = 0;
        IsAcquired = false;
        return;
    }
    if ((instance != 1 && instance != 2) || Instance != 0 || OpenFails) return;
    Instance = instance;
}

void TSimPort::SetCurrentLPT(int n) {
    if (n == 1 && !SelectFails) Selected = 1;
}

void TSimPort::Access() {
    // The exact type is checked first: a full cast on every access costs more than the rest of it.
    TClock& clock = Clock();
    auto* virtualClock = typeid(clock) == typeid(TVirtualClock) ? static_cast<TVirtualClock*>(&clock)
                                                                : dynamic_cast<TVirtualClock*>(&clock);
    if (virtualClock) virtualClock->Advance(PortAccessNs);
}

void TSimPort::Changed() {
    if (Peer) Peer->OutputsChanged(Outputs);
}

void TSimPort::SetPin(int n, bool level) {
    const TPinBinding* pin = PinBinding(n);
    if (!Usable() || !pin || pin->Register == reg_status) return;
    Access();
    const std::uint32_t bit = std::uint32_t{1} << n;
    Outputs = level ? Outputs | bit : Outputs & ~bit;
    Changed();
}

bool TSimPort::Pin(int n) {
    const TPinBinding* pin = PinBinding(n);
    if (!Usable() || !pin) return false;
    Access();
    // Only input pins ask the peer; what it drives can change between two reads.
    const std::uint32_t bit = std::uint32_t{1} << n;
    if (!(InputPins & bit)) return (Outputs & bit) != 0;
    return ((Peer ? Peer->InputLevels() : InputPins) & bit) != 0;
}

void TSimPort::SetDataPort(std::uint8_t value) {
    if (!Usable()) return;
    Access();
    Outputs = (Outputs & ~DataPins) | (PinLevels({value, 0, 0}) & DataPins);
    Changed();
}

std::uint8_t TSimPort::EcrPort() {
    if (!Usable()) return 0;
    Access();
    return Ecr;
}

void TSimPort::SetEcrPort(std::uint8_t value) {
    if (!Usable()) return;
    Access();
    Ecr = value;
}

void TSimPort::SetAcquired(bool acquired) {
    IsAcquired = acquired && Usable() && !ClaimFails;
}

std::unique_ptr<TSimPort> CreateSimPort() {
    return std::make_unique<TSimPort>();
}
