// Signature, calibration bytes, fuse and lock-bit instructions of the cable driver.

#include "model/CommandTemplate.h"
#include "model/DeviceObj.h"
#include "model/hexfu.h"
#include "platform/Clock.h"
#include "programmer/DriverHost.h"
#include "programmer/ispupdate.h"

namespace {

constexpr std::uint8_t ReadSignatureByte = 0x30;
constexpr std::uint8_t ReadCalibration = 0x38;

// The bits of `value` that the read layout defines: an 'x' marks a bit the chip does not return.
std::uint8_t DefinedBits(const std::string& layout) {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < 8; ++i)
        if (i >= layout.size() || layout[i] != 'x') mask |= static_cast<std::uint8_t>(0x80 >> i);
    return mask;
}

enum TFuseByteKind { fbLow, fbExtended, fbHigh, fbLock };

// The device's description of one fuse byte for this programmer kind.
const TFuseOptions& FuseOptions(const TDevice* device, ProgrammerKind kind, TFuseByteKind which,
                                const std::string& source) {
    const TDeviceOptions* options = device ? device->GetOptions(kind) : nullptr;
    const TFuseOptions* fuse = nullptr;
    if (options) {
        switch (which) {
        case fbLow:
            fuse = options->LowFuses.get();
            break;
        case fbExtended:
            fuse = options->ExtFuses.get();
            break;
        case fbHigh:
            fuse = options->HighFuses.get();
            break;
        case fbLock:
            fuse = options->LockBits.get();
            break;
        }
    }
    if (!fuse) throw EISPException("The device has no instruction for this fuse byte", source, "");
    return *fuse;
}

} // namespace

void TISPUpdate::SendCommandTemplate(const std::string& tpl, std::uint8_t value) {
    BeginOperation();
    for (const std::uint8_t byte : TemplateBytes(tpl, value))
        TransferByte(byte, true);
    const TDeviceOptions* options = Device ? Device->GetOptions(ProgrammerKind()) : nullptr;
    if (options) Clock().SleepMs(options->Timings.FlashDelay);
}

std::uint8_t TISPUpdate::ReadCommandTemplate(const std::string& tpl) {
    BeginOperation();
    const int position = TemplateValuePosition(tpl);
    std::uint8_t result = 0;
    int i = 0;
    for (const std::uint8_t byte : TemplateBytes(tpl, 0xFF)) {
        const std::uint8_t reply = TransferByte(byte, true);
        if (i++ == position) result = reply;
    }
    return result;
}

namespace {

// Byte 2 carries nothing and goes out as 00h, which several parts' data sheets fix there.
std::uint8_t ReadFixed(TISPUpdate& driver, std::uint8_t instruction, std::uint8_t index) {
    driver.TransferByte(instruction, true);
    driver.TransferByte(0x00, true);
    driver.TransferByte(index, true);
    return driver.TransferByte(0xFF, true);
}

} // namespace

void TISPUpdate::ReadSignature(std::string& signature) {
    BeginOperation();
    signature.clear();
    for (std::uint8_t i = 0; i < 3; ++i)
        signature += IntToHex(ReadFixed(*this, ReadSignatureByte, i), 2);
}

std::uint8_t TISPUpdate::ReadCalibrationByte() {
    BeginOperation();
    return ReadFixed(*this, ReadCalibration, 0);
}

void TISPUpdate::ReadCalibrationBytes(int count, std::string& text) {
    BeginOperation();
    text.clear();
    for (int i = 0; i < count; ++i) {
        BeginOperation();
        text += IntToHex(ReadFixed(*this, ReadCalibration, static_cast<std::uint8_t>(i)), 2);
    }
}

void TISPUpdate::ProgramFuses(std::uint8_t value, bool extended) {
    const TFuseOptions& fuse =
        FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName);
    SendCommandTemplate(fuse.WriteTemplate, value);
    const std::uint8_t read = ReadFuses(extended);
    DriverHost().AddLogLine("bt=" + ByteToBinStr(value) + " fs=" + ByteToBinStr(read));
    // The low fuse reads back in another layout on several parts, so only the extended one is compared.
    const std::uint8_t mask = DefinedBits(fuse.ReadLayout);
    if (extended && (read & mask) != (value & mask)) throw EVerifyError("Extended Fuse: Verification Failed");
}

void TISPUpdate::ProgramHighFuses(std::uint8_t value) {
    const TFuseOptions& fuse = FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName);
    SendCommandTemplate(fuse.WriteTemplate, value);
    const std::uint8_t read = ReadHighFuses();
    DriverHost().AddLogLine("bt=" + ByteToBinStr(value) + " fs=" + ByteToBinStr(read));
    const std::uint8_t mask = DefinedBits(fuse.ReadLayout);
    if ((read & mask) != (value & mask)) throw EVerifyError("High Fuse: Verification Failed");
}

void TISPUpdate::ProgramLockBits(std::uint8_t value) {
    SendCommandTemplate(FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName).WriteTemplate, value);
}

std::uint8_t TISPUpdate::ReadFuses(bool extended) {
    return ReadCommandTemplate(
        FuseOptions(Device, ProgrammerKind(), extended ? fbExtended : fbLow, HardwareName).ReadTemplate);
}

std::uint8_t TISPUpdate::ReadHighFuses() {
    return ReadCommandTemplate(FuseOptions(Device, ProgrammerKind(), fbHigh, HardwareName).ReadTemplate);
}

std::uint8_t TISPUpdate::ReadLockBits() {
    return ReadCommandTemplate(FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName).ReadTemplate);
}

void TISPUpdate::GetFirmwareName(std::string& name) {
    name.clear();
}
