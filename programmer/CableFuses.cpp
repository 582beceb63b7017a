// Signature, calibration bytes, fuse and lock-bit instructions of the cable driver.

#include "model/CommandTemplate.h"
#include "model/Device.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"
#include "model/PartFacts.h"
#include "platform/Clock.h"
#include "programmer/CableDriver.h"
#include "programmer/CableInstruction.h"
#include "programmer/DriverHost.h"
#include "programmer/LockGuard.h"
#include "programmer/SignatureCheck.h"

#include <optional>

namespace {

constexpr std::uint8_t ReadSignatureByte = 0x30;
constexpr std::uint8_t ReadCalibration = 0x38;

// Further reads of a byte that does not read back as written: a part can still be busy when the
// write delay has passed.
constexpr int ExtraReadBacks = 2;

// The bits of `value` that the read layout defines: an 'x' marks a bit the chip does not return.
std::uint8_t DefinedBits(const std::string& layout) {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < 8; ++i)
        if (i >= layout.size() || layout[i] != 'x') mask |= static_cast<std::uint8_t>(0x80 >> i);
    return mask;
}

bool SameDefinedBits(const TFuseOptions& fuse, std::uint8_t written, std::uint8_t read) {
    const std::uint8_t mask = DefinedBits(fuse.ReadLayout);
    return (read & mask) == (written & mask);
}

// Several parts read a byte back in another layout than they write it, so the written and the read
// value are compared letter by letter, over the letters both layouts name.
bool SameLetters(const TFuseOptions& fuse, std::uint8_t written, std::uint8_t read) {
    const std::string w = ByteToBinStr(written);
    const std::string r = ByteToBinStr(read);
    for (const char letter : fuse.WriteLayout) {
        if (!FindFuseInfo(letter) || LayoutPosition(fuse.ReadLayout, letter) < 0) continue;
        if (LayoutBit(w, fuse.WriteLayout, letter) != LayoutBit(r, fuse.ReadLayout, letter)) return false;
    }
    return true;
}

} // namespace

void TISPUpdate::SendCommandTemplate(const std::string& tpl, std::uint8_t value) {
    const TInstruction bytes = TemplateBytes(tpl, value);
    WriteInstruction(*this, bytes[0], bytes[1], bytes[2], bytes[3]);
    FuseWriteDelay();
}

void TISPUpdate::FuseWriteDelay() {
    const TDeviceOptions* options = Device ? Device->GetOptions(ProgrammerKind()) : nullptr;
    if (options) Clock().SleepMs(options->Timings.FlashDelay);
}

std::uint8_t TISPUpdate::ReadBack(const TFuseOptions& fuse, std::uint8_t written, TReadBackCheck same) {
    std::uint8_t read = ReadCommandTemplate(fuse.ReadTemplate);
    for (int extra = 0; extra < ExtraReadBacks && !same(fuse, written, read); ++extra) {
        FuseWriteDelay();
        read = ReadCommandTemplate(fuse.ReadTemplate);
    }
    return read;
}

void TISPUpdate::RequireChipAfterFuseWrite() {
    for (int extra = 0; !ChipAnswers(SignatureInMode()); ++extra) {
        if (extra == ExtraReadBacks) ChipStoppedAnswering(*this, ccWrite);
        FuseWriteDelay();
    }
    ChipStayed();
}

// Only the locked answer, read twice alike, proves the lock: a line that no chip drives can match
// once by chance.
void TISPUpdate::RequireLockedChip() {
    TLockedAnswer answer = LockedAnswer(*Device, SignatureInMode());
    for (int extra = 0; answer != laLocked && extra < ExtraReadBacks; ++extra) {
        FuseWriteDelay();
        answer = LockedAnswer(*Device, SignatureInMode());
    }
    if (answer == laLocked) answer = LockedAnswer(*Device, SignatureInMode());
    if (answer == laLocked) return;
    if (answer == laUnlocked) throw EVerifyError("Lock Bits: Verification Failed");
    ChipStoppedAnswering(*this, ccWrite);
}

std::uint8_t TISPUpdate::ReadCommandTemplate(const std::string& tpl) {
    HonourAbort();
    const int position = TemplateValuePosition(tpl);
    std::uint8_t result = 0;
    int i = 0;
    for (const std::uint8_t byte : TemplateBytes(tpl, 0xFF)) {
        const std::uint8_t reply = TransferByte(byte, true);
        if (i++ == position) result = reply;
    }
    return result;
}

// Whatever answers, the chip is not proven by it: the next operation starts afresh.
void TISPUpdate::ReadSignature(std::string& signature) {
    OpenOperation();
    signature = SignatureInMode();
}

std::string TISPUpdate::SignatureInMode() {
    std::string signature;
    for (std::uint8_t i = 0; i < 3; ++i)
        signature += IntToHex(Instruction(*this, ReadSignatureByte, NoData, i, ReplyClock), 2);
    return signature;
}

std::uint8_t TISPUpdate::ReadCalibrationByte() {
    BeginChecked(ccRead);
    const std::uint8_t value = Instruction(*this, ReadCalibration, NoData, 0, ReplyClock);
    RequireChipStayed(ccRead);
    return value;
}

// One enable for all the bytes: a further one between two of them would hide a chip reset there.
void TISPUpdate::ReadCalibrationBytes(int count, std::string& text) {
    BeginChecked(ccRead);
    std::string read;
    for (int i = 0; i < count; ++i)
        read += IntToHex(
            Instruction(*this, ReadCalibration, NoData, static_cast<std::uint8_t>(i), ReplyClock), 2);
    RequireChipStayed(ccRead);
    text = read;
}

// Each write is read back where the part can read the byte, then proven by the chip still
// answering; only then is the value read compared, so a chip that went away is reported as such.
void TISPUpdate::ProgramFuses(std::uint8_t value, bool extended) {
    BeginChecked(ccWrite);
    RequireUnlockedFor(lwWriteFuses);
    const TFuseOptions& fuse =
        FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName);
    SendCommandTemplate(fuse.WriteTemplate, value);
    if (extended) {
        VerifyFuse(fuse, value, SameDefinedBits, "Extended Fuse: Verification Failed");
        return;
    }
    if (!Device->HasFeature(ProgrammerKind(), dfReadLowFuse)) {
        RequireChipAfterFuseWrite();
        return;
    }
    // Layouts without a shared letter leave nothing to compare; the value read is still reported.
    VerifyFuse(fuse, value, SameLetters, "Low Fuse: Verification Failed");
}

void TISPUpdate::ProgramHighFuses(std::uint8_t value) {
    BeginChecked(ccWrite);
    RequireUnlockedFor(lwWriteFuses);
    const TFuseOptions& fuse = FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName);
    SendCommandTemplate(fuse.WriteTemplate, value);
    VerifyFuse(fuse, value, SameDefinedBits, "High Fuse: Verification Failed");
}

void TISPUpdate::VerifyFuse(const TFuseOptions& fuse, std::uint8_t value, TReadBackCheck same,
                            const char* failure) {
    const std::uint8_t read = ReadBack(fuse, value, same);
    RequireChipAfterFuseWrite();
    DriverHost().AddLogLine("bt=" + ByteToBinStr(value) + " fs=" + ByteToBinStr(read));
    if (!same(fuse, value, read)) throw EVerifyError(failure);
}

// Locked that far, the part no longer shows its signature: what it answers instead tells whether
// the lock took and the chip stayed.
void TISPUpdate::ProgramLockBits(std::uint8_t value) {
    BeginChecked(ccWrite);
    const TFuseOptions& lock = FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName);
    RequireLockWritable(lock, value);
    const bool readable = Device->HasFeature(ProgrammerKind(), dfReadLockBits);
    // Where nothing tells the lock mode afterwards, a value that programs no lock bit would leave a
    // locked chip locked behind "Complete"; after an erase in the command, the chip is as asked.
    if (!readable && KnownLockMode != 1 && ProgramsNoLockBit(lock, value)) RefuseEmptyLockWrite(*this);
    SendCommandTemplate(lock.WriteTemplate, value);
    // Until the write is proven, the lock mode is not known.
    KnownLockMode = 0;
    std::optional<std::uint8_t> read =
        readable ? std::optional(ReadBack(lock, value, SameLetters)) : std::nullopt;
    // The lock bits read back tell the lock mode the chip is in, whatever the value: one it held
    // already can take it to lock mode 3.
    const bool hides = read ? HidesSignatureWhenLocked(*Device) && LockMode(lock, *read) == 3
                            : LockHidesSignature(*Device, value);
    // Where the signature no longer answers, the lock read must also hold twice alike.
    if (read && hides && SameLetters(lock, value, *read)) read = ReadCommandTemplate(lock.ReadTemplate);
    if (hides)
        RequireLockedChip();
    else
        RequireChipAfterFuseWrite();
    if (read && !SameLetters(lock, value, *read)) {
        RequireLockBitsCleared(*this, lock, value, *read);
        throw EVerifyError("Lock Bits: Verification Failed");
    }
    KnownLockMode = read ? LockMode(lock, *read) : hides ? 3 : 0;
}

void TISPUpdate::RequireLockWritable(const TFuseOptions& lock, std::uint8_t value) {
    if (ClearsLockBit(lock, value, KnownLockMode)) RefuseLockClear(*this, KnownLockMode);
}

std::uint8_t TISPUpdate::ReadFuses(bool extended) {
    return ReadChecked(FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName));
}

std::uint8_t TISPUpdate::ReadHighFuses() {
    return ReadChecked(FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName));
}

std::uint8_t TISPUpdate::ReadLockBits() {
    return ReadChecked(FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName));
}

std::uint8_t TISPUpdate::ReadChecked(const TFuseOptions& fuse) {
    BeginChecked(ccRead);
    const std::uint8_t value = ReadCommandTemplate(fuse.ReadTemplate);
    RequireChipStayed(ccRead);
    return value;
}

void TISPUpdate::GetFirmwareName(std::string& name) {
    name.clear();
}
