#include "programmer/SignatureCheck.h"

#include "model/Device.h"
#include "programmer/DriverHost.h"
#include "programmer/Programmer.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const WrongChipHint =
    "Select the device that is on the cable, or check the connections and the speed in the setup screen";
const char* const StoppedAnsweringWrite =
    "the chip stopped answering during the write; it may hold part of the data";
const char* const ProgramAgainHint =
    "Check the target's power and connections, then erase and program the chip again";
const char* const StoppedAnsweringRead = "the chip stopped answering during the read; nothing was changed";
const char* const ReadAgainHint = "Check the target's power and connections, then read the chip again";

// Parts whose signature bytes cannot be read in lock mode 3, both lock bits programmed (AT90S1200
// data sheet 0838H, AT90S4433 data sheet 1042G, AT90S2323/2343 data sheet 1004D, the ATtiny22/22L
// data sheet; notes to the serial programming instruction sets). Only the ATtiny22's says what is
// read instead ($00, $01, $02).
constexpr std::string_view HiddenSignatures[] = {"AT90S1200", "AT90S4433", "AT90S2323", "AT90S2343",
                                                 "ATtiny22"};
// Their lock bits as they travel in the lock write: bit 2 lock bit 2, bit 1 lock bit 1.
constexpr std::uint8_t LockMode3Bits = 0x06;

bool HidesSignature(const TDevice& device) {
    return std::find(std::begin(HiddenSignatures), std::end(HiddenSignatures), device.Name) !=
           std::end(HiddenSignatures);
}

// The first device in table order with exactly that signature.
const TDevice* DeviceWithSignature(const std::string& signature) {
    for (int i = 0; DeviceList && i < DeviceList->Count(); ++i)
        if (DeviceList->GetItem(i).HasSignature(signature)) return &DeviceList->GetItem(i);
    return nullptr;
}

std::string Alternatives(const std::vector<std::string>& signatures) {
    std::string text;
    for (const std::string& signature : signatures)
        text += (text.empty() ? "" : " or ") + signature;
    return text;
}

const TDevice& SelectedDevice(const TISPProgrammer& programmer) {
    if (!programmer.Device) throw EISPException("No device is selected", programmer.HardwareName, "");
    return *programmer.Device;
}

[[noreturn]] void RefuseChip(const TISPProgrammer& programmer, const std::string& signature) {
    const TDevice& selected = *programmer.Device;
    const TDevice* found = DeviceWithSignature(signature);
    throw EISPException("Wrong device: the selected " + selected.Name + " has signature " +
                            Alternatives(selected.Signatures) + ", the chip answers " + signature +
                            (found ? " (" + found->Name + ")" : std::string()) + "; nothing was written",
                        programmer.HardwareName, WrongChipHint);
}

bool LockedChipToErase(const TDevice& selected, const std::string& signature) {
    if (!HidesSignature(selected) || DeviceWithSignature(signature)) return false;
    const std::string& name = selected.Name;
    const std::string answer = "The chip answers the signature " + signature + ", which is no device's.";
    const std::string why = "An " + name + " locked in lock mode 3 hides its signature.";
    return DriverHost().Question(answer + " " + why + "\n\nIs the chip on the cable a locked " + name +
                                 ", to be erased anyway?");
}

} // namespace

void RequireSelectedChip(const TISPProgrammer& programmer, const std::string& signature) {
    if (!SelectedDevice(programmer).HasSignature(signature)) RefuseChip(programmer, signature);
}

void RequireChipToErase(const TISPProgrammer& programmer, const std::string& signature) {
    const TDevice& selected = SelectedDevice(programmer);
    if (selected.HasSignature(signature) || LockedChipToErase(selected, signature)) return;
    RefuseChip(programmer, signature);
}

bool ChipStillSelected(const TISPProgrammer& programmer, const std::string& signature) {
    return SelectedDevice(programmer).HasSignature(signature);
}

void ChipStoppedAnswering(const TISPProgrammer& programmer, TChipCommand command) {
    if (command == ccRead) throw EISPException(StoppedAnsweringRead, programmer.HardwareName, ReadAgainHint);
    throw EISPException(StoppedAnsweringWrite, programmer.HardwareName, ProgramAgainHint);
}

bool LockHidesSignature(const TDevice& device, std::uint8_t lockValue) {
    return HidesSignature(device) && (lockValue & LockMode3Bits) == 0;
}

TLockedAnswer LockedAnswer(const TDevice& device, const std::string& signature) {
    if (device.HasSignature(signature)) return laUnlocked;
    if (signature == "000000" || signature == "FFFFFF") return laSilent;
    return laLocked;
}
