#include "sim/SimProgrammer.h"

#include "platform/PortPins.h"

namespace {

constexpr std::uint32_t SupplyPins = RegisterPinMask(reg_data);
// Status inputs nobody drives read high through the port's pull-ups.
constexpr std::uint32_t IdleInputs = std::uint32_t{1} << 12 | std::uint32_t{1} << 13 | std::uint32_t{1} << 15;

} // namespace

TSimProgrammer::TSimProgrammer(TSimChip* chip, TClock& clock) : Time(clock), Code(chip) {}

void TSimProgrammer::ClearRecords() {
    ReceivedBytes.clear();
    SentBytes.clear();
    ViolationLog.clear();
    Code.ClearCommands();
}

void TSimProgrammer::OutputsChanged(std::uint32_t pinLevels) {
    const std::uint64_t now = Time.NowNs();
    const bool running = (pinLevels & SupplyPins) == SupplyPins && Level(pinLevels, kReset);
    if (running && !Running) Restart(now);
    Running = running;
    const bool strobe = Level(pinLevels, kClock);
    if (Running && strobe != Strobe) strobe ? StrobeRise(now, Level(pinLevels, kDataOut)) : StrobeFall(now);
    Strobe = strobe;
}

std::uint32_t TSimProgrammer::InputLevels() {
    // A programmer that does not run drives nothing: both lines read high.
    bool ready = true;
    bool dataIn = true;
    if (Running) {
        const std::uint64_t now = Time.NowNs();
        const bool waiting = Code.Outgoing().empty();
        if (Taken) {
            ready = now < AckAt;
            dataIn = ready ? waiting : BitLevel;
        } else {
            ready = now >= ReadyAt;
            dataIn = waiting;
        }
    }
    if (ReadyLine != rlWorking) ready = ReadyLine == rlStuckHigh;
    return std::uint32_t{ready} << kReady | std::uint32_t{dataIn} << kDataIn | IdleInputs;
}

void TSimProgrammer::Restart(std::uint64_t now) {
    Code.Restart();
    Taken = false;
    BitIndex = 0;
    ReadyAt = now + BootNs;
    ++RestartCount;
}

void TSimProgrammer::StrobeRise(std::uint64_t now, bool dataOut) {
    if (now < ReadyAt) {
        ViolationLog.push_back("strobe while not ready");
        return;
    }
    Taken = true;
    if (BitIndex == 0) Sending = !Code.Outgoing().empty();
    const int shift = 7 - BitIndex;
    if (Sending) {
        BitLevel = (Code.Outgoing().front() >> shift) & 1;
    } else {
        Shift = static_cast<std::uint8_t>(Shift << 1 | (dataOut ? 1 : 0));
        BitLevel = (EchoByte >> shift) & 1;
    }
    AckAt = now + AckNs;
}

void TSimProgrammer::StrobeFall(std::uint64_t now) {
    if (!Taken) return;
    Taken = false;
    if (now < AckAt) ViolationLog.push_back("strobe released before its acknowledgement");
    ReadyAt = now + RearmNs;
    if (++BitIndex < 8) return;
    BitIndex = 0;
    if (Sending) {
        SentBytes.push_back(Code.Outgoing().front());
        Code.Outgoing().pop_front();
    } else {
        ReceivedBytes.push_back(Shift);
        ReadyAt += Code.Receive(Shift);
    }
}
