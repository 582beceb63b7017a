// RC calibration copy: the chip's calibration bytes read and written into the flash or EEPROM image
// at the place chosen once and kept in the project, so the images carry them when programmed.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "dialogs/interrcf.h"
#include "model/DeviceObj.h"
#include "model/hexfu.h"

namespace {

constexpr const char* CalibrationSection = "Calibration";
constexpr const char* ModeKey = "Located";
constexpr const char* LocationKey = "Location";
// Never produced by the dialog: an LDI r16 instruction carrying the byte, stored in flash.
constexpr std::uint8_t InstructionMode = 5;
// The devices with several calibration bytes have four.
constexpr int CalibrationByteCount = 4;

std::string LocationText(std::int32_t location) {
    return location < 0 ? std::to_string(location) : IntToHex(static_cast<std::uint32_t>(location), 4) + "h";
}

// Every byte from `first` to `last` lands inside the buffer, or nothing is written.
void CheckSpan(const THexList& buffer, bool flash, std::int64_t first, std::int64_t last,
               std::int32_t location) {
    if (first >= 0 && last < static_cast<std::int64_t>(buffer.Size())) return;
    throw EISPException("Calibration byte(s): Location " + LocationText(location) + " is outside the " +
                            (flash ? "Flash" : "EEPROM") + " buffer",
                        "", "");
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
    auto mode = static_cast<std::uint8_t>(Settings.ReadInteger(CalibrationSection, ModeKey, 0));
    auto location = static_cast<std::int32_t>(Settings.ReadInteger(CalibrationSection, LocationKey, -1));
    // Once a location is stored, the run copies without asking.
    if (location == NoCalibrationLocation) AskCalibrationLocation(mode, location);
    WriteCalibrationBytes(mode, location);
    FlashViewer->update();
    EEPROMViewer->update();
}

// On OK the choice is stored with the project.
bool TMain::AskCalibrationLocation(std::uint8_t& mode, std::int32_t& location) {
    const TDevice& device = *Programmer->Device;
    Tcalibrcform dialog(this);
    if (!dialog.Execute(device, device.FlashSize, device.EEPROMSize, mode, location)) return false;
    Settings.WriteValue(CalibrationSection, ModeKey, static_cast<int>(mode), ProjectGroup);
    Settings.WriteValue(CalibrationSection, LocationKey, location, ProjectGroup);
    return true;
}

// The location is that of the last calibration byte; the bytes before it go below it.
void TMain::WriteCalibrationBytes(std::uint8_t mode, std::int32_t location) {
    const bool flash = mode == cm_EndOfFlash || mode == cm_CustomFlash;
    const bool eeprom = mode == cm_EndOfEEPROM || mode == cm_CustomEEPROM;
    THexList& buffer = flash ? Project->FlashBuffer : Project->EEPROMBuffer;
    if (DeviceHas(dfCalibrationBytes)) {
        std::string text;
        Programmer->ReadCalibrationBytes(CalibrationByteCount, text);
        const auto count = static_cast<std::int32_t>(text.size() / 2);
        // The first byte lands at address 0 or above.
        if (count - 1 > location) location = count - 1;
        if (flash || eeprom) {
            const std::int64_t first = std::int64_t{location} - count + 1;
            CheckSpan(buffer, flash, first, location, location);
            for (std::int32_t i = 0; i < count; ++i)
                buffer.SetValue(static_cast<std::uint32_t>(first + i),
                                HexStrToByte(text.substr(2 * static_cast<std::size_t>(i), 2)));
        } else if (mode == InstructionMode) {
            WriteCalibrationInstruction(location);
        }
    } else if (DeviceHas(dfCalibrationByte)) {
        const std::uint8_t value = Programmer->ReadCalibrationByte();
        if (flash || eeprom) {
            CheckSpan(buffer, flash, location, location, location);
            buffer.SetValue(static_cast<std::uint32_t>(location), value);
        } else if (mode == InstructionMode) {
            WriteCalibrationInstruction(location);
        }
    }
}

// LDI r16, byte as a little-endian instruction word at the location.
void TMain::WriteCalibrationInstruction(std::int32_t location) {
    const std::uint8_t value = Programmer->ReadCalibrationByte();
    THexList& flash = Project->FlashBuffer;
    CheckSpan(flash, true, location, std::int64_t{location} + 1, location);
    flash.SetValue(static_cast<std::uint32_t>(location), value & 0x0F);
    flash.SetValue(static_cast<std::uint32_t>(location) + 1, static_cast<std::uint8_t>(0xE0 | (value >> 4)));
}
