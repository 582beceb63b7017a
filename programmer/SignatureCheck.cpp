#include "programmer/SignatureCheck.h"

#include "model/Device.h"
#include "programmer/Programmer.h"

#include <string>
#include <vector>

namespace {

const char* const WrongChipHint =
    "Select the device that is on the cable, or check the connections and the speed in the setup screen";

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

} // namespace

void RequireSelectedChip(TISPProgrammer& programmer) {
    const TDevice* selected = programmer.Device;
    if (!selected) throw EISPException("No device is selected", programmer.HardwareName, "");
    std::string signature;
    programmer.ReadSignature(signature);
    if (selected->HasSignature(signature)) return;
    const TDevice* found = DeviceWithSignature(signature);
    throw EISPException("Wrong device: the selected " + selected->Name + " has signature " +
                            Alternatives(selected->Signatures) + ", the chip answers " + signature +
                            (found ? " (" + found->Name + ")" : std::string()) + "; nothing was written",
                        programmer.HardwareName, WrongChipHint);
}
