#include "model/Device.h"
#include "model/Project.h"

#include <gtest/gtest.h>

namespace {

const TDevice& Named(const char* name) {
    CreateDeviceList();
    // ATtiny28 is offered to no kind, so walk the list.
    for (int i = 0; i < DeviceList->Count(); ++i)
        if (DeviceList->GetItem(i).Name == name) return DeviceList->GetItem(i);
    throw std::out_of_range(name);
}

} // namespace

TEST(Project, StartsEmptyWithoutDevice) {
    const TPiroxProject project;
    EXPECT_EQ(project.Device(), nullptr);
    EXPECT_EQ(project.FlashBuffer.Size(), 0u);
    EXPECT_EQ(project.EEPROMBuffer.Size(), 0u);
    EXPECT_EQ(project.FlashFileName(), "");
    EXPECT_EQ(project.EEPROMFileName(), "");
}

TEST(Project, SetDeviceSizesAndClearsBothBuffers) {
    TPiroxProject project;
    project.SetDevice(Named("ATmega128"));
    EXPECT_EQ(project.Device(), &Named("ATmega128"));
    ASSERT_EQ(project.FlashBuffer.Size(), 131072u);
    ASSERT_EQ(project.EEPROMBuffer.Size(), 4096u);

    project.FlashBuffer.SetValue(0x100, 0x12);
    project.FlashBuffer.SetStatus(0x100, ps_read);
    project.EEPROMBuffer.SetValue(7, 0x34);
    project.FlashBuffer.SetFileName("a.hex");
    project.EEPROMBuffer.SetFileName("a.eep");
    EXPECT_EQ(project.FlashFileName(), "a.hex");
    EXPECT_EQ(project.EEPROMFileName(), "a.eep");

    // The same device again still clears.
    project.SetDevice(Named("ATmega128"));
    EXPECT_EQ(project.FlashBuffer.GetValue(0x100), 0xFF);
    EXPECT_EQ(project.FlashBuffer.GetStatus(0x100), ps_normal);
    EXPECT_EQ(project.EEPROMBuffer.GetValue(7), 0xFF);

    project.SetDevice(Named("ATtiny13"));
    EXPECT_EQ(project.FlashBuffer.Size(), 1024u);
    EXPECT_EQ(project.EEPROMBuffer.Size(), 64u);
}

TEST(Project, DeviceWithoutEEPROMLeavesNoStaleImage) {
    TPiroxProject project;
    project.SetDevice(Named("ATmega8"));
    project.EEPROMBuffer.SetValue(3, 0x55);
    project.SetDevice(Named("ATtiny28"));
    EXPECT_EQ(project.FlashBuffer.Size(), 2048u);
    // The previous device's EEPROM image must not be programmed into a part that has none.
    EXPECT_EQ(project.EEPROMBuffer.Size(), 0u);
    EXPECT_EQ(project.EEPROMBuffer.LastUsedAddress(), -1);
}
