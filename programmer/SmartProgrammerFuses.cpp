// The intelligent programmer's signature, fuse, lock-bit and calibration commands. They run at the
// programmer's slow speed: the parameters are sent slow before the command and normal after it.

#include "model/Device.h"
#include "model/HexConversions.h"
#include "programmer/ParallelPortDriver.h"

#include <string_view>

namespace {

constexpr std::uint8_t ReadCalibration = 0x38;
// The lock write of a device whose options describe no lock bits.
const char* const PlainLockTemplate = "AC??XXFF";

// Pair `index` of a template: "??" is the value, "XX" stands for `ignored`, any other pair is its
// hexadecimal value (0 when it is none).
std::uint8_t TemplateByte(std::string_view tpl, std::size_t index, std::uint8_t value, std::uint8_t ignored) {
    const std::string_view pair = tpl.substr(std::min(2 * index, tpl.size()), 2);
    if (pair == "??") return value;
    if (pair == "XX") return ignored;
    return HexStrToByte(pair);
}

// A one-byte query at slow speed.
std::uint8_t SlowQuery(TSmartParallel& p, char letter, std::initializer_list<std::uint8_t> arguments = {}) {
    p.BeginOperation();
    p.SendParameters(true);
    p.SendCommand(letter);
    for (const std::uint8_t byte : arguments)
        p.WriteByte(byte);
    const std::uint8_t value = p.ReadByte();
    p.ReadCommandStatus();
    p.SendParameters(false);
    return value;
}

std::uint8_t ReadFuse(TSmartParallel& p, const TFuseOptions& fuse) {
    const std::string& tpl = fuse.ReadTemplate;
    return SlowQuery(p, 'f', {TemplateByte(tpl, 0, 0xFF, 0x00), TemplateByte(tpl, 1, 0xFF, 0xFF), 0xFF});
}

void WriteFuse(TSmartParallel& p, const TFuseOptions& fuse, std::uint8_t value) {
    const std::string& tpl = fuse.WriteTemplate;
    p.BeginOperation();
    p.SendParameters(true);
    p.SendCommand('F');
    p.WriteByte(TemplateByte(tpl, 0, value, 0x00));
    p.WriteByte(TemplateByte(tpl, 1, value, 0x00));
    p.WriteByte(TemplateByte(tpl, 3, value, 0xFF));
    p.ReadCommandStatus();
}

// A byte that reads in the layout it is written in must read back as written.
void CheckReadBack(TSmartParallel& p, const TFuseOptions& fuse, std::uint8_t read, std::uint8_t value,
                   const char* failure) {
    if (fuse.ReadLayout == fuse.WriteLayout && read != value) throw EVerifyError(failure);
    p.SendParameters(false);
}

} // namespace

// Reports whatever chip answers: telling the user which part is there is the point.
void TSmartParallel::ReadSignature(std::string& signature) {
    signature.clear();
    if (!InProgMode) StartTarget();
    SendParameters(true);
    SendCommand('s');
    for (int i = 0; i < 3; ++i)
        signature += IntToHex(ReadByte(), 2);
    ReadCommandStatus();
    SendParameters(false);
}

void TSmartParallel::ProgramFuses(std::uint8_t value, bool extended) {
    const TFuseOptions& fuse =
        FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName);
    WriteFuse(*this, fuse, value);
    CheckReadBack(*this, fuse, ReadFuses(extended), value,
                  extended ? "Extended Fuse: Verification Failed" : "Low Fuses: Verification Failed");
}

void TSmartParallel::ProgramHighFuses(std::uint8_t value) {
    const TFuseOptions& fuse = FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName);
    WriteFuse(*this, fuse, value);
    CheckReadBack(*this, fuse, ReadHighFuses(), value, "High Fuse: Verification Failed");
}

std::uint8_t TSmartParallel::ReadFuses(bool extended) {
    return ReadFuse(*this,
                    FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName));
}

std::uint8_t TSmartParallel::ReadHighFuses() {
    return ReadFuse(*this, FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName));
}

void TSmartParallel::ProgramLockBits(std::uint8_t value) {
    const TDeviceOptions* options = Device->GetOptions(ProgrammerKind());
    const std::string tpl =
        options && options->LockBits ? options->LockBits->WriteTemplate : PlainLockTemplate;
    BeginOperation();
    SendCommand('L');
    WriteByte(TemplateByte(tpl, 1, value, 0x00));
    WriteByte(TemplateByte(tpl, 3, value, 0x00));
    ReadCommandStatus();
}

std::uint8_t TSmartParallel::ReadLockBits() {
    return SlowQuery(*this, 'l');
}

std::uint8_t TSmartParallel::ReadCalibrationByte() {
    return SlowQuery(*this, 'K');
}

void TSmartParallel::ReadCalibrationBytes(int count, std::string& text) {
    BeginOperation();
    SendParameters(true);
    for (int i = 0; i < count; ++i)
        text += IntToHex(TargetInstruction(ReadCalibration, 0x00, static_cast<std::uint8_t>(i), 0xFF), 2);
    SendParameters(false);
}
