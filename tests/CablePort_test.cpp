// The cable driver on the simulated chip through both port backends: what a byte costs in port
// accesses, and a port that is lost in the middle of a write.

#include "CableRig.h"
#include "FakePpdev.h"

#include "platform/PpdevPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace {

// The ATmega8 on the cable behind the simulated port or behind ppdev (whose system calls reach
// the same cable), opened; `Unplug` makes every further access fail after `accesses` more.
class TPortRig {
public:
    explicit TPortRig(bool ppdev) : Rig("ATmega8"), UsesPpdev(ppdev) {
        if (ppdev) {
            Fake.Devices["/dev/parport0"];
            Fake.Peer = &Rig.Cable;
            Ppdev.emplace(Fake);
            LptDriver = &*Ppdev;
        } else {
            LptDriver = &Rig.Sim;
        }
        Rig.Driver->LoadSettings();
        SpeedIndex = 0;
        Rig.Driver->Open();
    }
    void Unplug(int accesses) {
        if (UsesPpdev)
            Fake.RequestsLeft = accesses;
        else
            Rig.Sim.FailAccessesAfter(static_cast<std::uint64_t>(accesses));
    }
    void PlugIn() {
        Fake.RequestsLeft.reset();
        Rig.Sim.RestoreAccesses();
    }

    TCableRig Rig;
    bool UsesPpdev;
    TFakePpdev Fake;
    std::optional<TPpdevPort> Ppdev;
};

THexList RandomImage(TCableRig& rig) {
    THexList image = rig.FlashBuffer();
    std::mt19937 random(7);
    for (std::uint32_t a = 0; a < image.Size(); ++a)
        image.SetValue(a, static_cast<std::uint8_t>(random()));
    return image;
}

} // namespace

// SCK high, the MISO read and SCK low make three accesses per bit; MOSI costs one more only when
// it changes, so a byte costs 24 to 32.
TEST(CablePort, AByteCostsThreeAccessesPerBitAndOneMorePerMosiChange) {
    TPortRig port(true);
    int most = 0;
    for (const bool mosiBefore : {false, true}) {
        for (int value = 0; value < 256; ++value) {
            port.Rig.Driver->TransferByte(mosiBefore ? 0xFF : 0x00, true);
            int changes = 0;
            bool mosi = mosiBefore;
            for (int bit = 7; bit >= 0; --bit) {
                const bool level = ((value >> bit) & 1) != 0;
                changes += level != mosi;
                mosi = level;
            }
            port.Fake.Take();
            port.Rig.Driver->TransferByte(static_cast<std::uint8_t>(value), true);
            const int accesses = static_cast<int>(port.Fake.Take().size());
            EXPECT_EQ(accesses, 24 + changes) << value << " after MOSI " << mosiBefore;
            most = std::max(most, accesses);
        }
    }
    EXPECT_EQ(most, 32);
}

class CablePortLost : public testing::TestWithParam<bool> {};

TEST_P(CablePortLost, EndsTheWriteWithTheSystemsReasonAndAReopenCarriesOn) {
    TPortRig port(GetParam());
    THalvex& driver = *port.Rig.Driver;
    THexList buffer = RandomImage(port.Rig);
    port.Unplug(200000);
    try {
        driver.ProgramFlash(buffer);
        ADD_FAILURE() << "no exception";
    } catch (const EBadPort& e) {
        EXPECT_EQ(e.Message, "Parallel port access failed: No such device");
    }
    // Part of the image arrived, the rest did not.
    const std::vector<std::uint8_t>& flash = port.Rig.Chip.Flash();
    EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + 64, buffer.DataPtr(0, 64)));
    EXPECT_TRUE(std::all_of(flash.end() - 64, flash.end(), [](std::uint8_t b) { return b == 0xFF; }));

    // Closing lets the lost port go; the next open finds it again.
    EXPECT_NO_THROW(driver.Close());
    EXPECT_EQ(LptDriver->Active(), 0);
    EXPECT_TRUE(port.Fake.Fds.empty());
    port.PlugIn();
    driver.Open();
    driver.ProgramFlash(buffer);
    driver.VerifyFlash(buffer, true);
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), buffer.DataPtr(0, buffer.Size())));
    driver.Close();
}

// With the target running, closing has pins to bring down on a port that is gone.
TEST_P(CablePortLost, ACloseWithTheTargetRunningLetsTheLostPortGo) {
    TPortRig port(GetParam());
    THalvex& driver = *port.Rig.Driver;
    driver.RunTarget();
    port.Unplug(0);
    EXPECT_NO_THROW(driver.Close());
    EXPECT_EQ(LptDriver->Active(), 0);
    EXPECT_TRUE(port.Fake.Fds.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CablePortLost, testing::Bool(),
                         [](const auto& info) { return info.param ? "Ppdev" : "Sim"; });
