// The programmer setup dialog of the port drivers and the intelligent programmer's information
// dialog.

#include "model/Device.h"
#include "model/HexConversions.h"
#include "programmer/DriverHost.h"
#include "programmer/ParallelPortDriver.h"

#include <string>
#include <vector>

void TSmartParallel::RunSetup(bool& skipBlankEEPROM, TWriteDelays builtIn) {
    TLptPort& port = RequireLptDriver();
    port.SetActive(1);
    TSetupValues values;
    // The intelligent programmer's ports are chosen by their "LPTn" names; the cable's by position.
    const std::string simulated = LinkState == ParallelLink ? std::string() : SimulatedCableName();
    for (int n = 1; n <= port.NumLPTs(); ++n)
        values.Ports.push_back(simulated.empty() ? "LPT" + std::to_string(n) : simulated);
    values.PortIndex = PortIndex;
    values.SpeedIndex = SpeedIndex;
    values.ResetDelay = ResetDelay;
    values.SkipBlankEEPROM = skipBlankEEPROM;
    // The stored overrides, so that a plain Ok keeps "use the device's default" (0) as it was.
    values.FlashTime = FlashTimeOverride;
    values.EEPROMTime = EEPROMTimeOverride;
    values.DefaultFlashTime = builtIn.Flash;
    values.DefaultEEPROMTime = builtIn.EEPROM;
    values.LinkState = LinkState;
    if (!DriverHost().RunSetupDialog(values)) throw EAbort("Cancelled");

    skipBlankEEPROM = values.SkipBlankEEPROM;
    // Nothing selected keeps the current choice rather than storing an index of no entry.
    if (values.PortIndex >= 0) PortIndex = static_cast<std::uint16_t>(values.PortIndex);
    if (values.SpeedIndex >= 0) SpeedIndex = static_cast<std::uint8_t>(values.SpeedIndex);
    ResetDelay = static_cast<std::uint16_t>(values.ResetDelay);
    FlashTimeOverride = static_cast<std::uint8_t>(values.FlashTime);
    EEPROMTimeOverride = static_cast<std::uint8_t>(values.EEPROMTime);
    SaveSettings();
    Close();
    Open();
}

// The programmer is sent the device's default delays where an override is 0.
void TSmartParallel::ShowOptions() {
    TWriteDelays builtIn;
    if (Device)
        builtIn = {static_cast<std::uint32_t>(Device->DefaultFlashDelay),
                   static_cast<std::uint32_t>(Device->DefaultEEPROMDelay)};
    RunSetup(PartialWrite, builtIn);
}

void TSmartParallel::ShowStatus(const std::string& version) {
    std::string firmware = "Unknown Hardware not available";
    std::vector<std::string> lines;
    const bool active = LptDriver && LptDriver->Active();
    const std::uint32_t base = LptDriver ? LptDriver->BasePortAddress() : 0;
    lines.push_back("Printer Port: LPT" + std::to_string(PortIndex + 1) +
                    " Port Address:" + IntToHex(base, 3));
    lines.push_back(active ? "Printer Port Driver: OK" : "Printer Port Driver: Unavailable");

    bool answered = true;
    bool targetMissing = false;
    try {
        StartTarget();
    } catch (const EISPException&) {
        lines.push_back("*Communications to Programmer Failed");
        answered = false;
    } catch (const ETargetNotFound&) {
        targetMissing = true;
    }
    lines.push_back("======== General Information =======");
    if (answered) {
        std::string id;
        ReadProgrammerID(id);
        lines.push_back("Programmer ID: " + id);
        // The byte after each version stands where a status would and is not looked at.
        const auto version2 = [this](char letter) {
            SendCommand(letter);
            const std::uint8_t a = ReadByte();
            const std::uint8_t b = ReadByte();
            ReadByte();
            return std::pair{a, b};
        };
        const auto [major, minor] = version2('v');
        lines.push_back("Hardware Version: " + std::to_string(major) + "." + std::to_string(minor));
        const auto [high, low] = version2('V');
        firmware = std::to_string(high) + "." + IntToHex(low, 2);
        lines.push_back("Device Selected: " + Device->Name);
        if (targetMissing) {
            lines.push_back("*Target device not responding");
        } else {
            std::string signature;
            ReadSignature(signature);
            if (Device->HasSignature(signature)) {
                lines.push_back("Target Device Signature: " + signature + " (OK)");
            } else {
                lines.push_back("Signature Read " + signature + " Not Recognised");
                lines.push_back("Correct Sig: " + Device->SignaturesText());
            }
        }
    }
    DriverHost().ShowInformation(version, firmware, lines);
}
