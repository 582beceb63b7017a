// The delays set in the cable's setup dialog: what it shows where an override is 0, the ones the
// writes wait, and that one set shorter than the part's write never makes a write wait less than that.

#include "CableRig.h"

#include "model/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

namespace {

THexList Image(std::uint32_t size, std::uint8_t (*byte)(std::uint32_t a, std::uint32_t size)) {
    THexList image = TCableRig::Sized(size);
    for (std::uint32_t a = 0; a < size; ++a)
        image.SetValue(a, byte(a, size));
    return image;
}

// The values polling cannot see on one part or another, in runs; the same among other bytes; and those
// ending in a run of 00h, the last bytes written.
std::uint8_t Runs(std::uint32_t a, std::uint32_t) {
    constexpr std::uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80};
    return values[a / 4 % 4];
}
std::uint8_t Mixed(std::uint32_t a, std::uint32_t) {
    constexpr std::uint8_t values[] = {0x00, 0x00, 0x00, 0xFF, 0x7F, 0x80, 0x00, 0x3C};
    return values[a % 8];
}
std::uint8_t MixedEndingInZeros(std::uint32_t a, std::uint32_t size) {
    return a < size - size / 4 ? Mixed(a, size) : 0x00;
}

class ShortEEPROMDelaySet : public testing::TestWithParam<const char*> {};

// Over an EEPROM holding 55h, so that FFh is written too: every image lands exactly at delays of 1, 5
// and 19 ms set in Setup and at the part's own, and no instruction meets the part busy.
TEST_P(ShortEEPROMDelaySet, EveryImageLandsExactly) {
    TOpenCableRig rig(GetParam());
    const auto size = static_cast<std::uint32_t>(rig.Dev().EEPROMSize);
    const struct {
        const char* Name;
        THexList Image;
    } images[] = {{"runs", Image(size, Runs)},
                  {"mixed", Image(size, Mixed)},
                  {"mixed ending in 00h", Image(size, MixedEndingInZeros)}};
    for (const std::uint8_t delay : {1, 5, 19, 0}) {
        for (const auto& image : images) {
            SCOPED_TRACE(testing::Message() << image.Name << ", " << int{delay} << " ms");
            std::fill(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().end(), 0x55);
            rig.Driver->EEPROMTimeOverride = delay;
            THexList eeprom = image.Image;
            rig.Driver->ProgramEEPROM(eeprom);
            for (std::uint32_t a = 0; a < size; ++a)
                ASSERT_EQ(rig.Chip.Eeprom()[a], image.Image.GetValue(a)) << a;
            ASSERT_EQ(Violations(rig.Chip), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ShortEEPROMDelaySet,
                         testing::Values("AT90S2343", "AT90S4433", "ATtiny22", "AT90S1200", "AT90S2313",
                                         "ATmega8", "ATtiny13", "ATmega161"));

} // namespace

// A flash byte of 7Fh or 80h is not polled, and on the AT90S1200 no byte is: with the flash delay set to
// 1 (5 ms) each still waits the part's write, 9 ms on the AT90S1200 and AT90S2313 and 20 ms on the
// others, so the byte after it lands; so it does at the part's own delay.
TEST(ShortFlashDelaySet, UnpolledBytesLandExactly) {
    for (const char* part : {"AT90S1200", "AT90S2313", "AT90S2343", "AT90S4433", "ATtiny22"}) {
        for (const std::uint8_t delay : {1, 0}) {
            SCOPED_TRACE(testing::Message() << part << ", flash delay " << int{delay});
            TOpenCableRig rig(part);
            rig.Driver->FlashTimeOverride = delay;
            THexList flash = rig.FlashBuffer();
            for (std::uint32_t a = 0; a < 256; ++a)
                flash.SetValue(a, a % 16 < 4 ? 0x7F : a % 16 < 8 ? 0x80 : static_cast<std::uint8_t>(a));
            rig.Driver->ProgramFlash(flash);
            for (std::uint32_t a = 0; a < flash.Size(); ++a)
                ASSERT_EQ(rig.Chip.Flash()[a], flash.GetValue(a)) << a;
            EXPECT_EQ(Violations(rig.Chip), "");
        }
    }
}

// Page writes are never polled: with the flash delay set to 1 or 2 (5 or 10 ms) each still waits the
// part's page write, 14 ms on the ATmega161, 16 ms on the ATmega163 and 56 ms on the ATmega103, and
// every page lands.
TEST(ShortFlashDelaySet, EveryPageLands) {
    const struct {
        const char* Part;
        std::uint32_t Bytes; // of the image, from 0
    } cases[] = {{"ATmega161", 0x4000}, {"ATmega163", 0x4000}, {"ATmega103", 0x800}};
    for (const auto& c : cases) {
        for (const std::uint8_t delay : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.Part << ", flash delay " << int{delay});
            TOpenCableRig rig(c.Part);
            rig.Driver->FlashTimeOverride = delay;
            THexList flash = rig.FlashBuffer();
            for (std::uint32_t a = 0; a < c.Bytes; ++a)
                flash.SetValue(a, static_cast<std::uint8_t>(a * 7 + a / 256));
            rig.Driver->ProgramFlash(flash);
            for (std::uint32_t a = 0; a < flash.Size(); ++a)
                ASSERT_EQ(rig.Chip.Flash()[a], flash.GetValue(a)) << a;
            EXPECT_EQ(Violations(rig.Chip), "");
        }
    }
}
