// Naming devices from what the chip reports.

#include "mainwindow/Main.h"

#include "model/DeviceObj.h"

std::string TMain::DeviceNameFromSignature(const std::string& signature) const {
    // An empty signature is found in no text; every device is searched, supported or not.
    if (!signature.empty() && DeviceList) {
        for (int i = 0; i < DeviceList->Count(); ++i) {
            const TDevice& device = DeviceList->GetItem(i);
            if (device.SignaturesText().find(signature) != std::string::npos) return device.Name;
        }
    }
    return "Unknown";
}
