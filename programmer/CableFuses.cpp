// Signature, calibration bytes, fuse and lock-bit instructions of the cable driver.

#include "model/CommandTemplate.h"
#include "model/Device.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"
#include "platform/Clock.h"
#include "programmer/CableDriver.h"
#include "programmer/CableInstruction.h"
#include "programmer/DriverHost.h"
#include "programmer/SignatureCheck.h"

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
    BeginOperation();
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

// As the read-back, the signature is read again after the write delay while the part may still be busy.
void TISPUpdate::RequireChipAfterFuseWrite() {
    for (int extra = 0; !ChipStillSelected(*this); ++extra) {
        if (extra == ExtraReadBacks) ChipStoppedAnswering(*this);
        FuseWriteDelay();
    }
}

std::uint8_t TISPUpdate::ReadCommandTemplate(const std::string& tpl) {
    BeginOperation();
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

void TISPUpdate::ReadSignature(std::string& signature) {
    BeginOperation();
    signature.clear();
    for (std::uint8_t i = 0; i < 3; ++i)
        signature += IntToHex(Instruction(*this, ReadSignatureByte, NoData, i, ReplyClock), 2);
}

std::uint8_t TISPUpdate::ReadCalibrationByte() {
    RequireSelectedChip(*this);
    BeginOperation();
    return Instruction(*this, ReadCalibration, NoData, 0, ReplyClock);
}

void TISPUpdate::ReadCalibrationBytes(int count, std::string& text) {
    RequireSelectedChip(*this);
    BeginOperation();
    text.clear();
    for (int i = 0; i < count; ++i) {
        BeginOperation();
        text += IntToHex(
            Instruction(*this, ReadCalibration, NoData, static_cast<std::uint8_t>(i), ReplyClock), 2);
    }
}

void TISPUpdate::ProgramFuses(std::uint8_t value, bool extended) {
    RequireSelectedChip(*this);
    const TFuseOptions& fuse =
        FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName);
    SendCommandTemplate(fuse.WriteTemplate, value);
    RequireChipAfterFuseWrite();
    if (extended) {
        VerifyFuse(fuse, value, SameDefinedBits, "Extended Fuse: Verification Failed");
        return;
    }
    if (!Device->HasFeature(ProgrammerKind(), dfReadLowFuse)) return;
    // Layouts without a shared letter leave nothing to compare; the value read is still reported.
    VerifyFuse(fuse, value, SameLetters, "Low Fuse: Verification Failed");
}

void TISPUpdate::ProgramHighFuses(std::uint8_t value) {
    RequireSelectedChip(*this);
    const TFuseOptions& fuse = FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName);
    SendCommandTemplate(fuse.WriteTemplate, value);
    RequireChipAfterFuseWrite();
    VerifyFuse(fuse, value, SameDefinedBits, "High Fuse: Verification Failed");
}

void TISPUpdate::VerifyFuse(const TFuseOptions& fuse, std::uint8_t value, TReadBackCheck same,
                            const char* failure) {
    const std::uint8_t read = ReadBack(fuse, value, same);
    DriverHost().AddLogLine("bt=" + ByteToBinStr(value) + " fs=" + ByteToBinStr(read));
    if (!same(fuse, value, read)) throw EVerifyError(failure);
}

void TISPUpdate::ProgramLockBits(std::uint8_t value) {
    RequireSelectedChip(*this);
    const TFuseOptions& lock = FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName);
    SendCommandTemplate(lock.WriteTemplate, value);
    // Locked that far, the part no longer shows its signature: nothing is left to check it by.
    if (LockHidesSignature(*Device, value)) return;
    RequireChipAfterFuseWrite();
    if (!Device->HasFeature(ProgrammerKind(), dfReadLockBits)) return;
    if (!SameLetters(lock, value, ReadBack(lock, value, SameLetters)))
        throw EVerifyError("Lock Bits: Verification Failed");
}

std::uint8_t TISPUpdate::ReadFuses(bool extended) {
    RequireSelectedChip(*this);
    return ReadCommandTemplate(
        FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName).ReadTemplate);
}

std::uint8_t TISPUpdate::ReadHighFuses() {
    RequireSelectedChip(*this);
    return ReadCommandTemplate(FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName).ReadTemplate);
}

std::uint8_t TISPUpdate::ReadLockBits() {
    RequireSelectedChip(*this);
    return ReadCommandTemplate(FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName).ReadTemplate);
}

void TISPUpdate::GetFirmwareName(std::string& name) {
    name.clear();
}
