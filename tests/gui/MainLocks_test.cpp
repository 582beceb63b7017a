// A chip whose lock bits forbid the command: lock mode 2 refuses writes of flash, EEPROM and (where
// the part locks them) fuses, lock mode 3 also reads and verifies of flash and EEPROM, each before
// anything goes to the chip and with the window as it was. Unlocked, the same commands complete. A
// production run stops at its first refused step; one that erases first programs a locked chip.
// A part that cannot read its lock bits finds lock mode 2 by the first write that does not read back,
// and stops there; lock mode 3 it knows by its hidden signature. And lock mode 3 on the parts that hide
// their signature counts only when the chip answers as a locked one, not when noise on a line no chip
// drives does.

#include "AutoProgramSettings.h"
#include "ChipFaultsRig.h"

#include "model/PartFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const WriteRefused =
    "its flash and EEPROM cannot be programmed until the chip is erased; nothing was written";
const char* const FusesRefused =
    "its fuses cannot be programmed until the chip is erased; nothing was written";
const char* const ReadRefused =
    "its flash and EEPROM cannot be read or verified until the chip is erased, which clears them; nothing "
    "was changed";

struct TLockedRow {
    const char* Device;
    int Mode;
    const char* Action;
};

class LockedChip : public ChipFaults {
protected:
    // The lock byte of lock mode `mode` as the selected part writes it, and its two lock bits.
    std::uint8_t LockByte(int mode, std::uint8_t* bits = nullptr) const {
        const std::string& layout = Window->Project->Device()->GetOptions(0x02)->LockBits->WriteLayout;
        const auto bit = [&](char letter) { return static_cast<std::uint8_t>(0x80 >> layout.find(letter)); };
        if (bits) *bits = bit('T') | bit('U');
        std::uint8_t value = 0xFF;
        if (mode >= 2) value &= static_cast<std::uint8_t>(~bit('T'));
        if (mode == 3) value &= static_cast<std::uint8_t>(~bit('U'));
        return value;
    }
    void Lock(int mode) {
        Fill(Chip->Flash(), 1);
        Fill(Chip->Eeprom(), 2);
        std::uint8_t bits = 0;
        const std::uint8_t value = LockByte(mode, &bits);
        if (mode > 1) Window->Programmer->ProgramLockBits(value);
        ASSERT_EQ(Chip->Fuse(fkLock) & bits, value & bits);
        ChipBefore = Now();
    }
    struct TChip {
        std::vector<std::uint8_t> Flash, Eeprom;
        std::uint8_t Low, High, Lock;
        bool operator==(const TChip&) const = default;
    };
    TChip Now() {
        return {Chip->Flash(), Chip->Eeprom(), Chip->Fuse(fkLow), Chip->Fuse(fkHigh), Chip->Fuse(fkLock)};
    }

    TChip ChipBefore;
};

class LockedCommand : public LockedChip, public testing::WithParamInterface<TLockedRow> {
protected:
    // The window's buffers: other bytes than the chip's, or the chip's where a verify compares.
    void Prepare(const std::string& action) {
        Fill(Window->Project->FlashBuffer, 3);
        Fill(Window->Project->EEPROMBuffer, 5);
        if (action.rfind("Verify", 0) == 0) {
            for (std::uint32_t a = 0; a < Window->Project->FlashBuffer.Size(); ++a)
                Window->Project->FlashBuffer.SetValue(a, Chip->Flash()[a]);
            for (std::uint32_t a = 0; a < Window->Project->EEPROMBuffer.Size(); ++a)
                Window->Project->EEPROMBuffer.SetValue(a, Chip->Eeprom()[a]);
        }
        Window->FusePage()->SetFusesValue("01100100");
    }
};

TEST_P(LockedCommand, DoesOnlyWhatTheLockAllows) {
    const TLockedRow& row = GetParam();
    const std::string action = row.Action;
    StartChip(row.Device);
    Lock(row.Mode);
    // A byte-wise part polls each byte, and a byte over flash not erased does not read back.
    if (action == "ProgramFlash" && !Has(dfFlashPaged)) {
        std::fill(Chip->Flash().begin(), Chip->Flash().end(), 0xFF);
        ChipBefore = Now();
    }
    Prepare(action);
    const TShown before = Shown();

    const std::vector<std::string> lines = Run(action, std::nullopt);
    const bool writes = action.rfind("Program", 0) == 0;
    const bool locks = action != "ProgramFuses" || FusesLockedByLockBit1(*Window->Project->Device());
    if (locks && (writes ? row.Mode >= 2 : row.Mode == 3)) {
        const char* what = action == "ProgramFuses" ? FusesRefused : writes ? WriteRefused : ReadRefused;
        EXPECT_EQ(Window->StatusText(),
                  "2|HALVEX: the chip is in lock mode " + std::to_string(row.Mode) + ": " + what);
        EXPECT_EQ(Hint(), writes ? "HINT: Erase the chip first: the erase clears the lock bits"
                                 : "HINT: Only a chip erase clears the lock bits, and it erases the flash "
                                   "with them");
        EXPECT_FALSE(AnyComplete(lines));
        EXPECT_TRUE(Shown() == before);
        EXPECT_TRUE(Now() == ChipBefore);
    } else {
        EXPECT_EQ(Window->StatusText().rfind("0|", 0), 0u) << Window->StatusText();
        EXPECT_TRUE(AnyComplete(lines) || action == "ProgramFuses");
        // Flash programming only clears bits: without an erase the image lands over what was there.
        if (action == "ProgramFlash") {
            std::vector<std::uint8_t> over = Values(Window->Project->FlashBuffer);
            for (std::size_t a = 0; a < over.size(); ++a)
                over[a] &= ChipBefore.Flash[a];
            EXPECT_EQ(Chip->Flash(), over);
        }
        if (action == "ProgramEEPROM") {
            EXPECT_EQ(Chip->Eeprom(), Values(Window->Project->EEPROMBuffer));
        }
        if (action == "ProgramFuses") {
            EXPECT_EQ(ByteToBinStr(Chip->Fuse(fkLow)), Window->FusePage()->GetFuses(ForSaving));
        }
        if (action == "ReadFlash" || action == "VerifyFlash") {
            EXPECT_EQ(Values(Window->Project->FlashBuffer), Chip->Flash());
        }
        if (action == "ReadEEPROM" || action == "Verifyeeprom") {
            EXPECT_EQ(Values(Window->Project->EEPROMBuffer), Chip->Eeprom());
        }
    }
    EXPECT_TRUE(Chip->Violations().empty());
}

std::vector<TLockedRow> LockedRows() {
    std::vector<TLockedRow> rows;
    // The ATtiny12 hides its signature in lock mode 3 and does not lock its fuses.
    for (const char* device : {"ATmega8", "ATtiny13", "ATmega128", "ATtiny12"})
        for (const int mode : {1, 2, 3})
            for (const char* action : {"ProgramFlash", "ProgramEEPROM", "ProgramFuses", "ReadFlash",
                                       "ReadEEPROM", "VerifyFlash", "Verifyeeprom"})
                rows.push_back({device, mode, action});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, LockedCommand, testing::ValuesIn(LockedRows()),
                         [](const testing::TestParamInfo<TLockedRow>& info) {
                             return std::string(info.param.Device) + "Mode" +
                                    std::to_string(info.param.Mode) + info.param.Action;
                         });

// The run keeps the chip's EEPROM by reading it first: a chip in lock mode 3 has none to give, so the
// run stops there, before its erase, and the chip is as it was.
TEST_F(LockedChip, ARunThatKeepsTheEEPROMStopsAtTheReadOfALockedChip) {
    StartChip("ATmega8");
    Lock(3);
    ChooseSteps(Window->Settings, {as_ReadEEPROM, as_EraseDevice, as_ProgramFlash, as_VerifyFlash,
                                   as_ProgramEEPROM, as_VerifyEEPROM});
    Fill(Window->Project->FlashBuffer, 6);
    const std::vector<std::string> lines = Run("AutoProgram", std::nullopt);
    EXPECT_FALSE(RunCompleted(lines));
    EXPECT_EQ(Window->StatusText(), std::string("2|HALVEX: the chip is in lock mode 3: ") + ReadRefused);
    EXPECT_TRUE(Now() == ChipBefore);
}

// A step refused by the lock after a step that was done says so in place of "nothing was written",
// whether the refused step writes the memories or the fuses.
TEST_F(LockedChip, ARunRefusedAfterItsFirstStepSaysThatStepWasDone) {
    const struct {
        TAutoStep Refused;
        const char* What;
    } cases[] = {
        {as_ProgramFlash, "its flash and EEPROM cannot be programmed until the chip is erased"},
        {as_ProgramFuses, "its fuses cannot be programmed until the chip is erased"},
    };
    StartChip("ATmega8");
    Lock(2);
    Fill(Window->Project->FlashBuffer, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ChooseSteps(Window->Settings, {as_ReadEEPROM, c.Refused});
        const std::vector<std::string> lines = Run("AutoProgram", std::nullopt);
        EXPECT_FALSE(RunCompleted(lines));
        EXPECT_EQ(Window->StatusText(), std::string("2|HALVEX: the chip is in lock mode 2: ") + c.What +
                                            "; step 1 of the run was done");
        EXPECT_TRUE(Now() == ChipBefore);
    }
}

// A run whose first step is the erase clears the lock and programs the chip.
TEST_F(LockedChip, ARunThatErasesFirstProgramsALockedChip) {
    StartChip("ATmega8");
    Lock(3);
    ChooseSteps(Window->Settings,
                {as_EraseDevice, as_ProgramFlash, as_VerifyFlash, as_ProgramEEPROM, as_VerifyEEPROM});
    Fill(Window->Project->FlashBuffer, 6);
    Fill(Window->Project->EEPROMBuffer, 7);
    ASSERT_TRUE(RunCompleted(Run("AutoProgram", std::nullopt)));
    EXPECT_EQ(Chip->Flash(), Values(Window->Project->FlashBuffer));
    EXPECT_EQ(Chip->Eeprom(), Values(Window->Project->EEPROMBuffer));
    EXPECT_EQ(Chip->Fuse(fkLock), 0xFF);
}

// ---- a part that polls its writes but cannot read its lock bits ----

// The image's first byte, at 0010h: one that polling sees end and that no locked read answers.
constexpr std::uint32_t ImageStart = 0x10;

class PolledLock : public LockedChip, public testing::WithParamInterface<TLockedRow> {};

// Locked in lock mode 2, the first byte of the image never reads back: the write ends there, after
// that byte's polls, instead of waiting out each byte of the image. In lock mode 3 the hidden signature
// tells the lock before anything is written.
TEST_P(PolledLock, EndsAtTheFirstByteThatDoesNotReadBack) {
    const TLockedRow& row = GetParam();
    const bool flash = std::string(row.Action) == "ProgramFlash";
    StartChip(row.Device);
    std::uint8_t bits = 0;
    const std::uint8_t value = LockByte(row.Mode, &bits);
    if (row.Mode > 1) Window->Programmer->ProgramLockBits(value);
    ASSERT_EQ(Chip->Fuse(fkLock) & bits, value & bits);
    ChipBefore = Now();
    THexList& buffer = flash ? Window->Project->FlashBuffer : Window->Project->EEPROMBuffer;
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        buffer.SetValue(a,
                        a >= ImageStart && a < ImageStart + 32 ? static_cast<std::uint8_t>(0x40 + a) : 0xFF);
    const TShown before = Shown();
    const std::size_t from = Chip->Log().size(), violations = Chip->Violations().size();

    const std::vector<std::string> lines = Run(row.Action, std::nullopt);
    if (row.Mode == 1) {
        EXPECT_EQ(Window->StatusText().rfind("0|", 0), 0u) << Window->StatusText();
        EXPECT_TRUE(AnyComplete(lines));
        EXPECT_EQ(flash ? Chip->Flash() : Chip->Eeprom(), Values(buffer));
    } else {
        EXPECT_EQ(Window->StatusText(),
                  row.Mode == 3 ? std::string("2|HALVEX: the chip is in lock mode 3: ") + WriteRefused
                  : flash       ? "2|HALVEX: the chip did not take the flash byte at 0010h: it may "
                                  "be locked or not erased; erase it first"
                                : "2|HALVEX: the chip did not take the EEPROM byte at 0010h: it may "
                                  "be locked; erase it first");
        EXPECT_EQ(Hint(), "HINT: Erase the chip first: the erase clears the lock bits");
        EXPECT_FALSE(AnyComplete(lines));
        // The enable, the signature, the blank bytes before the image, one byte's polls and the
        // closing signature: waiting out each of the image's 32 bytes would take thousands.
        EXPECT_LT(Chip->Log().size() - from, 150u);
        EXPECT_TRUE(Shown() == before);
        EXPECT_TRUE(Now() == ChipBefore);
    }
    EXPECT_EQ(Chip->Violations().size(), violations);
}

std::vector<TLockedRow> PolledLockRows() {
    std::vector<TLockedRow> rows;
    for (const int mode : {1, 2, 3})
        for (const char* action : {"ProgramFlash", "ProgramEEPROM"})
            rows.push_back({"AT90S2313", mode, action});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, PolledLock, testing::ValuesIn(PolledLockRows()),
                         [](const testing::TestParamInfo<TLockedRow>& info) {
                             return std::string(info.param.Device) + "Mode" +
                                    std::to_string(info.param.Mode) + info.param.Action;
                         });

// A production run whose flash step, "Program & Verify Flash Memory" on these parts, meets a chip in
// lock mode 2 that cannot read its lock bits: its first byte does not read back, polled or not, so the
// run stops at that step and counts no device.
class PagelessFlashStep : public LockedChip, public testing::WithParamInterface<const char*> {};

TEST_P(PagelessFlashStep, FindsLockMode2AndTheRunCountsNoDevice) {
    StartChip(GetParam());
    Lock(2);
    std::fill(Chip->Flash().begin(), Chip->Flash().end(), 0xFF);
    ChipBefore = Now();
    ChooseSteps(Window->Settings, {as_ProgramFlash});
    constexpr std::uint8_t mixed[] = {0x7F, 0x80, 0x3C, 0x80, 0x7F, 0x00};
    THexList& flash = Window->Project->FlashBuffer;
    for (std::uint32_t a = 0; a < 256; ++a)
        flash.SetValue(a, mixed[a % std::size(mixed)]);
    const TShown before = Shown();

    const std::vector<std::string> lines = Run("AutoProgram", std::nullopt);
    EXPECT_FALSE(RunCompleted(lines));
    EXPECT_FALSE(AnyComplete(lines));
    EXPECT_EQ(Window->StatusText(),
              "2|HALVEX: the chip did not take the flash byte at 0000h: it may be locked "
              "or not erased; erase it first");
    EXPECT_EQ(Hint(), "HINT: Erase the chip first: the erase clears the lock bits");
    EXPECT_EQ(Window->RunCount(), 0);
    EXPECT_TRUE(Shown() == before);
    EXPECT_TRUE(Now() == ChipBefore);
}

INSTANTIATE_TEST_SUITE_P(Parts, PagelessFlashStep, testing::Values("AT90S2313", "AT90S1200"));

// The lock write lost to a brown-out, and MISO floating afterwards: whatever the noise reads, the
// command never takes it for the locked answer.
class NoisyLockWrite : public ChipFaults, public testing::WithParamInterface<const char*> {};

TEST_P(NoisyLockWrite, IsNeverTakenForLockMode3) {
    StartChip(GetParam());
    Window->FusePage()->SetLockBitsValue("11111001", "");
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        Faults().FloatMiso(seed);
        // The enable and the signature check go first; the chip resets as the write starts.
        const std::vector<std::string> lines = Run("ProgramLockbits", TFault{sfBrownOut, 4, 0});
        EXPECT_FALSE(AnyComplete(lines));
        EXPECT_EQ(Window->StatusText().rfind("2|", 0), 0u) << Window->StatusText();
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x06, 0x06);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, NoisyLockWrite,
                         testing::Values("AT90S1200", "AT90S2343", "ATtiny22", "AT90S4433"));

} // namespace
