// The delays the cable's setup dialog shows where an override is 0: the ones its writes wait.

#include "CableRig.h"

#include "model/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

struct TShownDelays {
    const char* Device;
    std::uint32_t Flash;  // units of 5 ms
    std::uint32_t EEPROM; // ms
};

// The devices whose first option, which gives the device defaults, lies beside the option for the
// cable: their byte writes wait the cable option's delays.
constexpr TShownDelays ShownDelays[] = {
    {"ATtiny12", 5, 20},  {"ATtiny15", 5, 9},   {"ATtiny22", 9, 20},
    {"AT90S2323", 9, 20}, {"AT90S2343", 9, 20}, {"AT90S4433", 9, 20},
};

std::unique_ptr<TDeviceOptions> Option(ProgrammerKind kind, std::uint32_t features, TTimings timings) {
    return std::make_unique<TDeviceOptions>(kind, features, nullptr, nullptr, nullptr, nullptr, timings);
}

} // namespace

TEST(CableSetup, ShowsTheDelaysTheWritesWait) {
    TCableRig rig("ATmega128");
    rig.Host.Ok = false;
    for (const TShownDelays& c : ShownDelays) {
        SCOPED_TRACE(c.Device);
        const TDevice* device = TCableRig::FindDevice(c.Device);
        ASSERT_NE(device, nullptr);
        rig.Driver->SetDevice(device);
        rig.Host.Shown.reset();
        EXPECT_THROW(rig.Driver->ShowOptions(), EAbort);
        ASSERT_TRUE(rig.Host.Shown);
        EXPECT_EQ(rig.Host.Shown->DefaultFlashTime, c.Flash);
        EXPECT_EQ(rig.Host.Shown->DefaultEEPROMTime, c.EEPROM);
    }
}

// No device of the table writes pages under two options; one made for the test.
TEST(CableSetup, ShowsTheDeviceDefaultForPageWrites) {
    TCableRig rig("ATmega128");
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(Option(0, 0, TTimings(9, 4, 7)));
    options.push_back(Option(TCableRig::CableKind, dfFlashPaged, TTimings(9, 6, 8)));
    const TDevice paged("paged", TCableRig::CableKind, 0, 8192, 512, std::move(options));
    rig.Driver->SetDevice(&paged);
    rig.Host.Ok = false;
    EXPECT_THROW(rig.Driver->ShowOptions(), EAbort);
    ASSERT_TRUE(rig.Host.Shown);
    EXPECT_EQ(rig.Host.Shown->DefaultFlashTime, 4u);
    EXPECT_EQ(rig.Host.Shown->DefaultEEPROMTime, 8u);
}

// The table above holds every device offered to the cable whose first option's delays differ from
// the cable option's.
TEST(CableSetup, DelayTableCoversEveryDeviceWithADifferentFirstOption) {
    CreateDeviceList();
    std::set<std::string> differing;
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& device = DeviceList->GetItem(i);
        const TDeviceOptions* cable = device.GetOptions(TCableRig::CableKind);
        if (!DeviceList->FindByName(device.Name, TCableRig::CableKind) || !cable) continue;
        const TTimings& first = device.Options.front()->Timings;
        if (first.FlashDelay != cable->Timings.FlashDelay || first.EEPROMDelay != cable->Timings.EEPROMDelay)
            differing.insert(device.Name);
    }
    EXPECT_EQ(differing.size(), 5u);
    for (const std::string& name : differing)
        EXPECT_TRUE(std::ranges::any_of(ShownDelays, [&](const TShownDelays& c) { return c.Device == name; }))
            << name;
}
