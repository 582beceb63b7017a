#include "programmer/smartdongle.h"

#include "model/ISPSettings.h"
#include "programmer/DriverHost.h"

TLptPort* LptDriver = nullptr;
std::int32_t LinkState = 0;
std::uint8_t SpeedIndex = 0;
std::uint16_t ResetDelay = 0;
bool PartialWrite = false;

namespace {

constexpr std::uint8_t DefaultSpeedIndex = 3;
constexpr std::int64_t SlowestSpeedIndex = 7;

} // namespace

TLptPort& RequireLptDriver() {
    if (!LptDriver) throw EBadPort("Parallel Port unavailable or port in use!");
    return *LptDriver;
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

// Only the intelligent programmer enters programming mode through a command of its own, and that
// protocol is not part of this driver family, so there is nothing to send.
void TSmartParallel::LeaveProgMode() {
    InProgMode = false;
}

void TSmartParallel::LoadSettings() {
    PollLimit = 500000;
    // Without a store every key reads as absent.
    const TISPSettings empty;
    const TISPSettings& store = Settings ? *Settings : empty;
    const std::string& section = HardwareName;
    PortIndex = static_cast<std::uint16_t>(store.ReadInteger(section, "BASEPORT", 0));
    // A speed outside the table would silently become the fastest; the default is the safe choice.
    const std::int64_t speed = store.ReadInteger(section, "SCKSLOWDOWN", DefaultSpeedIndex);
    SpeedIndex =
        speed >= 0 && speed <= SlowestSpeedIndex ? static_cast<std::uint8_t>(speed) : DefaultSpeedIndex;
    FlashTimeOverride = static_cast<std::uint8_t>(store.ReadInteger(section, "FLASHTIME", 0));
    EEPROMTimeOverride = static_cast<std::uint8_t>(store.ReadInteger(section, "EEPROMTIME", 0));
    PartialWrite = store.ReadBoolean(section, "PARTIALWRITE", true);
    ResetDelay = static_cast<std::uint16_t>(store.ReadInteger(section, "RESETDELAY", 50));
    DriverHost().SetFuseWarnings(store.ReadBoolean(section, "FUSEWARNING", true));
    DriverHost().SetPopUpWarnings(store.ReadBoolean(section, "POPUPWARNING", true));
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

void TSmartParallel::BeginOperation() {
    throw EAbstractError();
}
