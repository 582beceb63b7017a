// RC calibration copy: the chip's calibration bytes read and written into the flash or EEPROM image
// at the place chosen once and kept in the project, so the images carry them when programmed.

#include "mainwindow/Main.h"

#include "dialogs/CalibrationLocationDialog.h"
#include "dialogs/HexWindow.h"
#include "model/Device.h"
#include "model/HexConversions.h"

#include <vector>

namespace {

constexpr const char* CalibrationSection = "Calibration";
constexpr const char* ModeKey = "Located";
constexpr const char* LocationKey = "Location";
// Never produced by the dialog: an LDI r16 instruction carrying the byte, stored in flash.
constexpr std::uint8_t InstructionMode = 5;
constexpr int InstructionBytes = 2;
// The devices with several calibration bytes have four.
constexpr int CalibrationByteCount = 4;

std::string LocationText(std::int32_t location) {
    return location < 0 ? std::to_string(location) : IntToHex(static_cast<std::uint32_t>(location), 4) + "h";
}

[[noreturn]] void Refuse(const std::string& reason) {
    throw EISPException("Calibration byte(s): " + reason, "", "");
}

// The bytes a copy writes: the calibration bytes ending at the location, or the instruction's two
// bytes starting there. No buffer: the mode writes nothing.
struct TCalibrationPlace {
    THexList* Buffer = nullptr;
    const char* Memory = "";
    int Count = 0;
    std::int64_t First = 0;
};

TCalibrationPlace PlaceOf(TPiroxProject& project, int count, std::uint8_t mode, std::int32_t location) {
    if (count == 0) return {};
    if (mode == InstructionMode) return {&project.FlashBuffer, "Flash", InstructionBytes, location};
    const std::int64_t first = std::int64_t{location} - count + 1;
    if (mode == cm_EndOfFlash || mode == cm_CustomFlash) return {&project.FlashBuffer, "Flash", count, first};
    if (mode == cm_EndOfEEPROM || mode == cm_CustomEEPROM)
        return {&project.EEPROMBuffer, "EEPROM", count, first};
    return {};
}

// Every byte lands inside the buffer, or the copy is refused before anything is read or written.
void CheckPlace(const TCalibrationPlace& place, std::int32_t location) {
    if (!place.Buffer) return;
    const std::int64_t size = place.Buffer->Size();
    if (size == 0) Refuse(std::string("The device has no ") + place.Memory);
    if (place.First < 0)
        Refuse("Location " + LocationText(location) + " is too low: the " + std::to_string(place.Count) +
               " bytes would start below address 0");
    if (place.First + place.Count > size)
        Refuse("Location " + LocationText(location) + " is outside the " + place.Memory + " buffer");
}

// The bytes a copy writes, in address order, all read before the buffer is touched.
std::vector<std::uint8_t> ReadCalibration(TISPProgrammer& programmer, std::uint8_t mode, int count) {
    if (mode == InstructionMode) {
        // LDI r16, byte as a little-endian instruction word.
        const std::uint8_t value = programmer.ReadCalibrationByte();
        return {static_cast<std::uint8_t>(value & 0x0F), static_cast<std::uint8_t>(0xE0 | (value >> 4))};
    }
    if (count == 1) return {programmer.ReadCalibrationByte()};
    std::string text;
    programmer.ReadCalibrationBytes(count, text);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(HexStrToByte(text.substr(2 * static_cast<std::size_t>(i), 2)));
    return bytes;
}

void StoreChoice(TISPSettings& settings, std::uint8_t mode, std::int32_t location) {
    settings.WriteValue(CalibrationSection, ModeKey, static_cast<int>(mode), ProjectGroup);
    settings.WriteValue(CalibrationSection, LocationKey, location, ProjectGroup);
}

} // namespace

void TMain::AutoProgram3Click() {
    if (!Programmer || !Programmer->Device || !Project) return;
    auto mode = static_cast<std::uint8_t>(Settings.ReadInteger(CalibrationSection, ModeKey, 0));
    auto location = static_cast<std::int32_t>(Settings.ReadInteger(CalibrationSection, LocationKey, -1));
    if (!AskCalibrationLocation(mode, location)) return;
    // The read lets the window work, so every other chip command stays out meanwhile.
    SetBusy(true);
    WriteCalibrationBytes(mode, location);
    FlashViewer->update();
    EEPROMViewer->update();
    EndOp("Calibration byte(s): Added to selected location", " ");
}

void TMain::CopyCalibrationBytes() {
    if (!Programmer || !Programmer->Device || !Project) return;
    const TDevice& device = *Programmer->Device;
    auto mode = static_cast<std::uint8_t>(Settings.ReadInteger(CalibrationSection, ModeKey, 0));
    auto location = static_cast<std::int32_t>(Settings.ReadInteger(CalibrationSection, LocationKey, -1));
    // Once a location is stored, the run copies without asking.
    if (location == NoCalibrationLocation) AskCalibrationLocation(mode, location);
    if (mode == cm_EndOfFlash || mode == cm_EndOfEEPROM) {
        // This device's last address, whatever a project made for another device kept.
        const std::int32_t last = (mode == cm_EndOfFlash ? device.FlashSize : device.EEPROMSize) - 1;
        if (last >= 0 && last != location) {
            location = last;
            StoreChoice(Settings, mode, location);
        }
    } else if (location == NoCalibrationLocation &&
               (mode == cm_CustomFlash || mode == cm_CustomEEPROM || mode == InstructionMode)) {
        Refuse("No location chosen");
    }
    WriteCalibrationBytes(mode, location);
    FlashViewer->update();
    EEPROMViewer->update();
}

// On OK the choice is stored with the project, unless the bytes would not fit there.
bool TMain::AskCalibrationLocation(std::uint8_t& mode, std::int32_t& location) {
    const TDevice& device = *Programmer->Device;
    Tcalibrcform dialog(this);
    if (!dialog.Execute(device, device.FlashSize, device.EEPROMSize, mode, location)) return false;
    CheckPlace(PlaceOf(*Project, CalibrationCount(), mode, location), location);
    StoreChoice(Settings, mode, location);
    return true;
}

int TMain::CalibrationCount() const {
    if (DeviceHas(dfCalibrationBytes)) return CalibrationByteCount;
    return DeviceHas(dfCalibrationByte) ? 1 : 0;
}

// The location is that of the last calibration byte; the bytes before it go below it.
void TMain::WriteCalibrationBytes(std::uint8_t mode, std::int32_t location) {
    const int count = CalibrationCount();
    const TCalibrationPlace place = PlaceOf(*Project, count, mode, location);
    CheckPlace(place, location);
    if (!place.Buffer) return;
    std::vector<std::uint8_t> bytes;
    CallProgrammer([&](TISPProgrammer& p) { bytes = ReadCalibration(p, mode, count); });
    const auto first = static_cast<std::uint32_t>(place.First);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        place.Buffer->SetValue(first + static_cast<std::uint32_t>(i), bytes[i]);
}
