#pragma once
// Shared by the fuse-page suites: scripted confirmations, device lookup and the window's device-switch
// sequence of calls into a page.

#include "fuses/BaseFusePage.h"
#include "fuses/FuseQuestions.h"
#include "model/Device.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

// The hardware kind that the registered programmer offers devices to.
constexpr ProgrammerKind HalvexKind = 0x02;

// Answers from a script, or one answer for every question; an unscripted question fails the test.
class TScriptedQuestions : public TFuseQuestions {
public:
    bool ConfirmFuse(const std::string& text) override {
        Asked.push_back(text);
        if (Always) return *Always;
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    std::optional<bool> Always;
    std::deque<bool> Answers;
    std::vector<std::string> Asked;
};

inline const TDevice& Device(const char* name) {
    CreateDeviceList();
    const TDevice* device = DeviceList->FindByName(name, HalvexKind);
    if (device == nullptr) throw std::invalid_argument(std::string("no device ") + name);
    return *device;
}

// What the window does after creating the page for a device.
inline void ShowDevice(TBaseFuseForm& page, const TDevice& device) {
    page.SetBootSizeItems(device.BootSizeText);
    page.SetClockSourceItems(device.ClockText);
    page.SetBODLevelItems(device.BODText);
    const TDeviceOptions& option = *device.GetOptions(HalvexKind);
    if (option.Features & dfWriteLowFuse)
        page.SetFuses(option.LowFuses->WriteLayout, option.LowFuses->Default);
    if (option.Features & dfExtendedFuse)
        page.SetExtFuses(option.ExtFuses->WriteLayout, option.ExtFuses->Default);
    if (option.Features & dfHighFuse)
        page.SetHighFuses(option.HighFuses->WriteLayout, option.HighFuses->Default);
    if (option.LockBits)
        page.SetLockBits(option.LockBits->WriteLayout, option.LockBits->Default);
    else
        page.SetLockBits("11111UT1", "11111111");
}
