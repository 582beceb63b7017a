#include "programmer/ParallelPortDriver.h"

#include "model/Device.h"
#include "model/HexConversions.h"
#include "model/SettingsStore.h"
#include "programmer/DriverHost.h"

TLptPort* LptDriver = nullptr;
std::int32_t LinkState = 0;
std::uint8_t SpeedIndex = 0;
std::uint16_t ResetDelay = 0;
bool PartialWrite = false;

namespace {

constexpr std::uint8_t DefaultSpeedIndex = 3;
constexpr std::int64_t SlowestSpeedIndex = 7;
constexpr std::uint16_t DefaultResetDelay = 50;
const char* const PortUnavailable = "Parallel Port unavailable or port in use!";

} // namespace

TLptPort& RequireLptDriver() {
    if (!LptDriver) throw EBadPort(PortUnavailable);
    return *LptDriver;
}

TLptPort& RequireOpenPort() {
    TLptPort& port = RequireLptDriver();
    if (!port.Active()) throw EBadPort(PortUnavailable);
    return port;
}

const TFuseOptions& FuseOptions(const TDevice* device, std::uint8_t kind, TFuseByteKind which,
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

TSmartParallel::TSmartParallel() {
    ResetDelay = 20;
    OptionsAvailable = true;
    StatusAvailable = true;
}

void TSmartParallel::Close() {
    if (LptDriver) {
        // A port that is gone is let go all the same; the next open reports it if it stays away.
        try {
            LptDriver->SetPin(ResetPin, false);
            LptDriver->SetPin(AuxPin, false);
        } catch (const EBadPort&) {
        }
        LptDriver->SetActive(0);
    }
    SaveSettings();
    InProgMode = false;
}

// The mode ends whatever the programmer answers.
void TSmartParallel::LeaveProgMode() {
    if (!InProgMode) return;
    InProgMode = false;
    SendCommand('p');
    ReadCommandStatus();
}

bool TSmartParallel::DeviceHas(std::uint32_t feature) const {
    return Device->HasFeature(ProgrammerKind(), feature);
}

std::uint32_t TSmartParallel::FlashSize() const {
    return static_cast<std::uint32_t>(Device->FlashSize);
}

std::uint32_t TSmartParallel::EEPROMSize() const {
    return static_cast<std::uint32_t>(Device->EEPROMSize);
}

std::string TSmartParallel::MismatchLine(std::uint32_t address, std::uint8_t read, std::uint8_t expected) {
    return "Verify Failed at " + IntToHex(address, 4) + "h: Read " + IntToHex(read, 2) +
           "h - Should have been " + IntToHex(expected, 2) + "h";
}

std::uint8_t TSmartParallel::High(std::uint32_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}

std::uint8_t TSmartParallel::Low(std::uint32_t v) {
    return static_cast<std::uint8_t>(v);
}

// A value the field cannot hold (a hand-edited setting, a damaged file) must not wrap into a wild one,
// such as a reset delay of minutes: it gives the default, which replaces it, and is logged.
void TSmartParallel::LoadSettings() {
    PollLimit = 500000;
    // Without a store every key reads as absent.
    TISPSettings empty;
    TCheckedSection store(Settings ? *Settings : empty, HardwareName);
    PortIndex = static_cast<std::uint16_t>(store.Integer("BASEPORT", 0, 0, UINT16_MAX));
    SpeedIndex =
        static_cast<std::uint8_t>(store.Integer("SCKSLOWDOWN", DefaultSpeedIndex, 0, SlowestSpeedIndex));
    FlashTimeOverride = static_cast<std::uint8_t>(store.Integer("FLASHTIME", 0, 0, UINT8_MAX));
    EEPROMTimeOverride = static_cast<std::uint8_t>(store.Integer("EEPROMTIME", 0, 0, UINT8_MAX));
    PartialWrite = store.Boolean("PARTIALWRITE", true);
    ResetDelay = static_cast<std::uint16_t>(store.Integer("RESETDELAY", DefaultResetDelay, 0, UINT16_MAX));
    DriverHost().SetFuseWarnings(store.Boolean("FUSEWARNING", true));
    DriverHost().SetPopUpWarnings(store.Boolean("POPUPWARNING", true));
    for (const std::string& ignored : store.Ignored())
        DriverHost().AddLogLine("Setting ignored: " + ignored);
}

void TSmartParallel::SaveSettings() {
    if (!Settings) return;
    const std::string& section = HardwareName;
    Settings->WriteValue(section, "BASEPORT", PortIndex, EnvironmentGroup);
    Settings->WriteValue(section, "SCKSLOWDOWN", SpeedIndex, EnvironmentGroup);
    Settings->WriteValue(section, "FLASHTIME", FlashTimeOverride, EnvironmentGroup);
    Settings->WriteValue(section, "EEPROMTIME", EEPROMTimeOverride, EnvironmentGroup);
    Settings->WriteValue(section, "RESETDELAY", ResetDelay, EnvironmentGroup);
    Settings->WriteValue(section, "PARTIALWRITE", PartialWrite, EnvironmentGroup);
    Settings->WriteValue(section, "FUSEWARNING", DriverHost().FuseWarnings(), EnvironmentGroup);
    Settings->WriteValue(section, "POPUPWARNING", DriverHost().PopUpWarnings(), EnvironmentGroup);
}

void TSmartParallel::ApplyECR() {
    if (!LptDriver) return;
    SavedECR = LptDriver->EcrPort();
    LptDriver->SetEcrPort(ECRValue);
}

void TSmartParallel::RestoreECR() {
    if (LptDriver) LptDriver->SetEcrPort(SavedECR);
}

void TSmartParallel::ScanECR() {
    TLptPort& port = RequireLptDriver();
    DoProgress(0, 255);
    for (int v = 0; v <= 255; ++v) {
        const auto value = static_cast<std::uint8_t>(v);
        port.SetEcrPort(value);
        bool answered = true;
        try {
            BeginOperation();
        } catch (const std::exception&) {
            answered = false;
        }
        DoProgress(v, 255);
        if (answered) {
            ECRValue = value;
            if (Settings) Settings->WriteValue("ENVIRONMENT", "ECRregister", value, EnvironmentGroup);
            return;
        }
    }
}
