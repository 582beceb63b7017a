// The waits and poll values of the device table against the data sheets' figures, and the simulated
// parts against the same figures, so that what the simulation asks is what a sheet asks.

#include "model/Device.h"
#include "model/PartFacts.h"
#include "sim/ChipDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr ProgrammerKind CableKind = 0x02;
constexpr std::uint32_t DelayUnitUs = 5000;

const TDevice& Named(std::string_view name) {
    CreateDeviceList();
    const TDevice* device = DeviceList->FindByName(name, CableKind);
    EXPECT_NE(device, nullptr) << name;
    return *device;
}

} // namespace

// A write polling cannot see, a page, an erase and a fuse write each wait at least their sheet's time
// at the device's own delays: a byte write its cable option's flash delay, a page the device default.
TEST(PartFacts, TheTablesWaitsAreNoShorterThanTheSheets) {
    CreateDeviceList();
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& d = DeviceList->GetItem(i);
        const TDeviceOptions* o = d.GetOptions(CableKind);
        if (!(d.Kinds & CableKind) || !o) continue;
        const TSheetWaits& sheet = SheetWaits(d);
        SCOPED_TRACE(d.Name + ", " + std::string(sheet.Sheet));
        const bool paged = (o->Features & dfFlashPaged) != 0;
        const std::uint32_t flash =
            paged ? static_cast<std::uint32_t>(d.DefaultFlashDelay) : o->Timings.FlashDelay;
        EXPECT_GE(flash * DelayUnitUs, sheet.FlashUs);
        EXPECT_GE(o->Timings.EEPROMDelay * 1000u, sheet.EEPROMUs);
        EXPECT_GE(o->Timings.EraseDelay * DelayUnitUs, sheet.EraseUs);
        EXPECT_GE(o->Timings.FlashDelay * 1000u, sheet.FuseUs);
    }
}

// Every simulated part is busy as long as its sheet says, and a value it reads back while busy never
// counts as the byte written: the device waits after it instead (FFh always, flash FFh is not written).
TEST(PartFacts, TheSimulatedPartsFollowTheSheets) {
    for (const TChipDescription& chip : ChipDescriptions()) {
        const TDevice& d = Named(chip.Name);
        const TSheetWaits& sheet = SheetWaits(d);
        SCOPED_TRACE(d.Name + ", " + std::string(sheet.Sheet));
        EXPECT_EQ(chip.FlashWriteUs, sheet.FlashUs);
        EXPECT_EQ(chip.EepromWriteUs, sheet.EEPROMUs);
        EXPECT_EQ(chip.EraseUs, sheet.EraseUs);
        EXPECT_EQ(chip.FuseWriteUs, sheet.FuseUs);
        EXPECT_EQ(chip.HidesSignature, HidesSignatureWhenLocked(d));
        // The simulation is strict only where a sheet was read; the program pulses wherever one may ask.
        if (chip.EraseEndsWithResetPulse) {
            EXPECT_TRUE(EraseEndsWithResetPulse(d));
        }

        const TDeviceOptions& o = *d.GetOptions(CableKind);
        if (!(o.Features & dfDataPolling)) continue;
        const auto unpollable = [&](std::uint8_t v) { return v == 0xFF || o.NoPollValues.test(v); };
        if (!(o.Features & dfFlashPaged)) {
            EXPECT_TRUE(unpollable(chip.FlashPoll.P1) && unpollable(chip.FlashPoll.P2));
        }
        const auto eepromUnpollable = [&](std::uint8_t v) {
            return unpollable(v) || EEPROMReadsWhileBusy(d, v);
        };
        EXPECT_TRUE(eepromUnpollable(chip.EepromPoll.P1) && eepromUnpollable(chip.EepromPoll.P2));
    }
}

// The older AT90S parts and the ATtiny22 read 00h, then FFh, at an EEPROM byte under way; their flash
// does not, so a flash byte of 00h is still polled. No other part reads 00h there. Their sheets give
// one wait for a byte of either memory.
TEST(PartFacts, TheOlderAT90SPartsReadZeroAtAnEEPROMByteUnderWay) {
    CreateDeviceList();
    const std::vector<std::string> older = {"AT90S2323", "AT90S2333", "AT90S2343",
                                            "AT90S4433", "AT90S8535", "ATtiny22"};
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& d = DeviceList->GetItem(i);
        SCOPED_TRACE(d.Name);
        const bool listed = std::find(older.begin(), older.end(), d.Name) != older.end();
        EXPECT_EQ(EEPROMReadsWhileBusy(d, 0x00), listed);
        EXPECT_EQ(EEPROMReadsWhileBusy(d, 0xFF), listed);
        EXPECT_FALSE(EEPROMReadsWhileBusy(d, 0x7F));
        const TDeviceOptions* o = d.Options.back().get();
        if (listed) {
            EXPECT_FALSE(o->NoPollValues.test(0x00));
            EXPECT_GE(SheetWaits(d).EEPROMUs, 20000u);
            EXPECT_EQ(SheetWaits(d).FlashUs, SheetWaits(d).EEPROMUs);
            EXPECT_GE(o->Timings.EEPROMDelay, 20);
        }
    }
}

// The ATtiny12 and ATtiny15 read their lock bits (1006D Table 25, 1187 Table 26) and poll every value
// but FFh; the ATtiny12 hides its signature in lock mode 3, the ATtiny15L sheet says nothing of it. Of
// the parts that cannot read their lock bits, every sheet hides the signature in lock mode 3.
TEST(PartFacts, TheATtiny12AndATtiny15AsTheirSheetsGiveThem) {
    for (const char* name : {"ATtiny12", "ATtiny15"}) {
        SCOPED_TRACE(name);
        const TDevice& d = Named(name);
        const TDeviceOptions& o = *d.GetOptions(CableKind);
        EXPECT_TRUE(d.HasFeature(CableKind, dfReadLockBits));
        EXPECT_EQ(o.LockBits->ReadTemplate, "58XXXX??");
        EXPECT_EQ(o.LockBits->ReadLayout, "xxxxxUTx");
        EXPECT_EQ(o.NoPollValues, std::bitset<256>().set(0xFF));
        EXPECT_EQ(HidesSignatureWhenLocked(d), std::string(name) == "ATtiny12");
    }
    EXPECT_EQ(Named("ATtiny12").GetOptions(CableKind)->Timings.EEPROMDelay, 20);
    for (const char* name : {"AT90S1200", "AT90S2313", "AT90S4414", "AT90S8515", "MIRVEL8515"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Named(name).HasFeature(CableKind, dfReadLockBits));
        EXPECT_TRUE(HidesSignatureWhenLocked(Named(name)));
    }
}
