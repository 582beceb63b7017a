#include "sim/SimChip.h"

namespace {

bool IsEnable(const TInstructionBytes& b) {
    return b[0] == 0xAC && b[1] == 0x53;
}

// Lock bits 1 and 2 are the two lowest bits the lock byte implements, on every simulated part: the
// boot lock bits of the parts that have them lie above.
std::uint8_t LowestBit(std::uint8_t bits) {
    return static_cast<std::uint8_t>(bits & -bits);
}

} // namespace

TSimChip::TSimChip(const TChipDescription& description, TClock& clock)
    : Desc(description), Time(clock), Patterns(InstructionsFor(description)),
      FlashData(description.FlashSize, 0xFF), EepromData(description.EepromSize, 0xFF),
      PageBuffer(description.FlashPageSize, 0xFF) {
    for (TFuseKind k : {fkLow, fkHigh, fkExt, fkLock}) {
        const TFuseByte& f = FuseOf(Desc, k);
        Fuses[k] = static_cast<std::uint8_t>(f.Default | ~f.Bits);
    }
}

void TSimChip::SetPins(bool reset, bool sck, bool mosi) {
    const bool sckChanged = sck != Sck;
    const bool resetChanged = reset != Reset;
    Reset = reset;
    Sck = sck;
    Mosi = mosi;
    if (!Powered) return;
    if (resetChanged) reset ? LeaveReset() : EnterReset();
    if (sckChanged && !Reset && !Deaf) sck ? RisingEdge() : FallingEdge();
}

bool TSimChip::Miso() const {
    if (!Powered) return false;
    if (Reset) return true;
    if (Deaf) return false;
    return (OutByte >> (7 - OutPos)) & 1;
}

void TSimChip::SetPowered(bool powered) {
    if (powered == Powered) return;
    Powered = powered;
    Mode = false;
    Deaf = false;
    if (Powered && !Reset) EnterReset();
}

void TSimChip::AnswerEnableFrom(int attempt) {
    AnswerFrom = attempt;
}

void TSimChip::FlipOnRead(TSimMemory memory, std::uint32_t address, std::uint8_t mask) {
    Flips[memory][address] = mask;
}

void TSimChip::EnterReset() {
    BitsIn = 0;
    ByteIndex = 0;
    OutByte = 0;
    OutPos = 0;
    ByteDone = false;
}

void TSimChip::LeaveReset() {
    // The part runs: programming mode ends, and a failed enable is forgotten.
    Mode = false;
    Deaf = false;
    AwaitingResetPulse = false;
    ExtAddress = 0;
}

void TSimChip::RisingEdge() {
    InShift = static_cast<std::uint8_t>(InShift << 1 | (Mosi ? 1 : 0));
    if (++BitsIn == 8) ByteReceived();
}

void TSimChip::FallingEdge() {
    if (ByteDone) {
        ByteDone = false;
        OutByte = NextOut;
        OutPos = 0;
    } else if (OutPos < 7) {
        ++OutPos;
    }
}

void TSimChip::ByteReceived() {
    BitsIn = 0;
    ByteDone = true;
    Frame[static_cast<std::size_t>(ByteIndex)] = InShift;
    NextOut = ReplyFor(ByteIndex);
    if (++ByteIndex == 4) {
        ByteIndex = 0;
        InstructionReceived();
    }
}

std::uint8_t TSimChip::ReplyFor(int byteIndex) {
    // Erased and waiting for its RESET pulse, the part answers nothing.
    if (AwaitingResetPulse) return 0;
    if (!Desc.EnableEcho) {
        if (byteIndex == 1 && !Mode && IsEnable(Frame)) CountEnableAttempt();
        const auto d = Mode && byteIndex == 2 ? Decode(Patterns, Frame, 3) : std::nullopt;
        return d && (!Busy() || AllowedWhileBusy(*d)) ? ReadValue(*d) : 0;
    }
    const std::uint8_t echo = Frame[static_cast<std::size_t>(byteIndex)];
    if (!Mode) {
        // Out of programming mode only an enable in step is echoed, which is how a programmer
        // finds out that the framing is right.
        if (byteIndex == 0) return echo == 0xAC ? echo : 0;
        if (!IsEnable(Frame)) return 0;
        if (byteIndex == 1) CountEnableAttempt();
        return EnableAnswered ? echo : 0;
    }
    if (byteIndex == 2) {
        const auto d = Decode(Patterns, Frame, 3);
        if (d && (!Busy() || AllowedWhileBusy(*d))) return ReadValue(*d);
    }
    return echo;
}

void TSimChip::CountEnableAttempt() {
    ++EnableAttempts;
    EnableAnswered = AnswerFrom != kNever && EnableAttempts >= AnswerFrom;
}

void TSimChip::InstructionReceived() {
    InstructionLog.push_back({Time.NowNs(), Frame});
    const auto d = Decode(Patterns, Frame, 4);
    if (!Mode) {
        if (!IsEnable(Frame)) {
            if (Desc.ResyncByReset) Deaf = true;
        } else if (!d || d->Pattern->Instruction != inProgEnable) {
            Violation("unknown instruction");
        } else {
            Mode = EnableAnswered;
        }
        return;
    }
    if (!d) return Violation("unknown instruction");
    if (Busy() && !AllowedWhileBusy(*d)) return Violation("busy");
    if (AwaitingResetPulse) return Violation("no RESET pulse after the erase");
    Execute(*d);
}

bool TSimChip::AllowedWhileBusy(const TDecoded& d) const {
    // Data polling: reading memory while it is being written.
    const TChipInstruction in = d.Pattern->Instruction;
    const bool read = in == inReadFlashLow || in == inReadFlashHigh || in == inReadEeprom;
    return read && (BusyWhat == bsFlash || BusyWhat == bsEeprom);
}

std::uint32_t TSimChip::FlashByteAddress(const TDecoded& d, bool high) const {
    const std::uint32_t word = ExtAddress << 16 | d.Address;
    return (word * 2 + (high ? 1 : 0)) % Desc.FlashSize;
}

void TSimChip::Execute(const TDecoded& d) {
    switch (d.Pattern->Instruction) {
    case inChipErase:
        std::fill(FlashData.begin(), FlashData.end(), 0xFF);
        if (!EEPROMSaved()) std::fill(EepromData.begin(), EepromData.end(), 0xFF);
        std::fill(PageBuffer.begin(), PageBuffer.end(), 0xFF);
        Fuses[fkLock] = 0xFF;
        StartBusy(bsErase, Desc.EraseUs);
        AwaitingResetPulse = Desc.EraseEndsWithResetPulse;
        break;
    case inWriteFlashLow:
    case inWriteFlashHigh: {
        if (WritesLocked()) break;
        const std::uint32_t a = FlashByteAddress(d, d.Pattern->Instruction == inWriteFlashHigh);
        FlashData[a] &= d.Data;
        StartBusy(bsFlash, Desc.FlashWriteUs, a, a);
        break;
    }
    case inLoadPageLow:
    case inLoadPageHigh: {
        const std::uint32_t words = Desc.FlashPageSize / 2;
        const std::uint32_t offset = (d.Address % words) * 2 + (d.Pattern->Instruction == inLoadPageHigh);
        PageBuffer[offset] = d.Data;
        break;
    }
    case inWritePage: {
        if (WritesLocked()) break;
        const std::uint32_t first = FlashByteAddress(d, false) / Desc.FlashPageSize * Desc.FlashPageSize;
        for (std::uint32_t i = 0; i < Desc.FlashPageSize; ++i)
            FlashData[first + i] &= PageBuffer[i];
        std::fill(PageBuffer.begin(), PageBuffer.end(), 0xFF);
        StartBusy(bsFlash, Desc.FlashWriteUs, first, first + Desc.FlashPageSize - 1);
        break;
    }
    case inLoadExtAddress:
        ExtAddress = d.Address;
        break;
    case inWriteEeprom: {
        if (WritesLocked()) break;
        // EEPROM writes erase the byte first.
        const std::uint32_t a = d.Address % Desc.EepromSize;
        EepromData[a] = d.Data;
        StartBusy(bsEeprom, Desc.EepromWriteUs, a, a);
        break;
    }
    case inWriteFuse: {
        if (WritesLocked() && Desc.FusesLocked) break;
        const std::uint8_t m = Kept[d.Pattern->Fuse] ? 0 : d.DataMask & FuseOf(Desc, d.Pattern->Fuse).Bits;
        std::uint8_t& f = Fuses[d.Pattern->Fuse];
        f = static_cast<std::uint8_t>((f & ~m) | (d.Data & m));
        StartBusy(bsFuse, Desc.FuseWriteUs);
        break;
    }
    case inWriteLock: {
        // Lock bits can only be programmed; chip erase clears them.
        const std::uint8_t m = Kept[fkLock] ? 0 : d.DataMask & Desc.Lock.Bits;
        Fuses[fkLock] &= static_cast<std::uint8_t>(d.Data | ~m);
        StartBusy(bsFuse, Desc.FuseWriteUs);
        break;
    }
    default:
        break; // enable and the reads, answered while the instruction came in
    }
}

std::uint8_t TSimChip::ReadValue(const TDecoded& d) const {
    const TPattern& p = *d.Pattern;
    switch (p.Instruction) {
    case inReadFlashLow:
    case inReadFlashHigh:
        // Locked, the part answers the low byte of the address it was sent.
        if (ReadsLocked()) return OutputByte(p, Frame[2]);
        return PolledOrStored(smFlash, FlashByteAddress(d, p.Instruction == inReadFlashHigh));
    case inReadEeprom:
        if (ReadsLocked()) return OutputByte(p, Frame[2]);
        return PolledOrStored(smEeprom, d.Address % Desc.EepromSize);
    case inReadSignature:
        // What a part hiding its signature answers instead the data sheets leave open; this one
        // answers the byte's address, which is no part's signature.
        if (SignatureHidden()) return OutputByte(p, static_cast<std::uint8_t>(d.Address));
        return OutputByte(p, d.Address < 3 ? Desc.Signature[d.Address] : 0xFF);
    case inReadCalibration:
        return OutputByte(p, d.Address < Desc.CalibrationCount ? Desc.Calibration[d.Address] : 0xFF);
    case inReadFuse:
    case inReadLock:
        return OutputByte(p, Fuses[p.Fuse], Fuses[fkLock]);
    default:
        return 0;
    }
}

bool TSimChip::WritesLocked() const {
    return (Fuses[fkLock] & LowestBit(Desc.Lock.Bits)) == 0;
}

bool TSimChip::ReadsLocked() const {
    const std::uint8_t lock1 = LowestBit(Desc.Lock.Bits);
    const std::uint8_t lock2 = LowestBit(static_cast<std::uint8_t>(Desc.Lock.Bits & ~lock1));
    return (Fuses[fkLock] & (lock1 | lock2)) == 0;
}

bool TSimChip::SignatureHidden() const {
    return Desc.HidesSignature && ReadsLocked();
}

bool TSimChip::EEPROMSaved() const {
    return Desc.EESave.Mask && (Fuses[Desc.EESave.Fuse] & Desc.EESave.Mask) == 0;
}

std::uint8_t TSimChip::PolledOrStored(TSimMemory memory, std::uint32_t address) const {
    const bool polled = Busy() && BusyWhat == (memory == smFlash ? bsFlash : bsEeprom) &&
                        address >= BusyFirst && address <= BusyLast;
    if (polled) {
        const TPollValues& v = memory == smFlash ? Desc.FlashPoll : Desc.EepromPoll;
        return Time.NowNs() < BusyStartNs + (BusyUntilNs - BusyStartNs) / 2 ? v.P1 : v.P2;
    }
    const auto& data = memory == smFlash ? FlashData : EepromData;
    const auto flip = Flips[memory].find(address);
    return static_cast<std::uint8_t>(data[address] ^ (flip == Flips[memory].end() ? 0 : flip->second));
}

void TSimChip::StartBusy(TBusy what, std::uint32_t us, std::uint32_t first, std::uint32_t last) {
    BusyWhat = what;
    BusyStartNs = Time.NowNs();
    BusyUntilNs = BusyStartNs + std::uint64_t{us} * 1000;
    BusyFirst = first;
    BusyLast = last;
}

void TSimChip::Violation(const char* reason) {
    ViolationLog.push_back({Time.NowNs(), Frame, reason});
}
