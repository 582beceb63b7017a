// The write of one byte, in the window: a polled byte that never reads back ends the command at it
// with what happened and what to do, within seconds; at the part's own delays, or shorter ones set in
// Setup, an unlocked chip takes every byte. A locked part that hides its signature is named locked, a
// lock write says what only an erase mends, the erase that ends with a RESET pulse gives it, and a
// later write of a run looks for the chip before it writes.

#include "AutoProgramSettings.h"
#include "ChipFaultsRig.h"

#include "programmer/LockGuard.h"
#include "programmer/ParallelPortDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint64_t Seconds = 1000000000;

class Writes : public ChipFaults {
protected:
    TSmartParallel& Driver() { return dynamic_cast<TSmartParallel&>(*Window->Programmer); }

    // Runs `action`; the lines it logged, and in `seconds` the virtual time it took.
    std::vector<std::string> Timed(const std::string& action, double& seconds) {
        const std::uint64_t start = Time.Virtual.NowNs();
        std::vector<std::string> lines = Run(action, std::nullopt);
        seconds = static_cast<double>(Time.Virtual.NowNs() - start) / Seconds;
        return lines;
    }

    static void Set(THexList& buffer, const std::vector<std::uint8_t>& bytes) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            buffer.SetValue(a, a < bytes.size() ? bytes[a] : 0xFF);
    }
};

// Flash not erased on parts that read their lock bits and poll each byte: the first byte that does not
// read back ends the command, instead of every byte waiting out its polls.
TEST_F(Writes, FlashNotErasedEndsAtItsFirstByte) {
    for (const char* part : {"AT90S4433", "AT90S2343", "ATtiny22"}) {
        SCOPED_TRACE(part);
        StartChip(part);
        std::fill(Chip->Flash().begin(), Chip->Flash().end(), 0x00);
        Fill(Window->Project->FlashBuffer, 3);
        double seconds = 0;
        const std::vector<std::string> lines = Timed("ProgramFlash", seconds);
        EXPECT_EQ(
            Window->StatusText(),
            "2|HALVEX: the chip did not take the flash byte at 0000h: it may not be erased; erase it first");
        EXPECT_EQ(Hint(), "HINT: Erase the chip first: programming only clears flash bits");
        EXPECT_FALSE(AnyComplete(lines));
        EXPECT_LT(seconds, 3.0);
    }
}

// FFh written over 00h cannot be polled and waits the delay; one of 1 ms set in Setup still waits the
// part's write out, so the next byte never meets the part busy. At that delay and at the part's own the
// same image lands exactly.
TEST_F(Writes, AShortEEPROMDelaySetInSetupStillWritesEveryByte) {
    for (const char* part : {"ATmega8", "ATtiny13", "AT90S4433", "ATtiny12", "AT90S2313"}) {
        SCOPED_TRACE(part);
        StartChip(part);
        std::vector<std::uint8_t> image;
        for (std::uint32_t a = 0; a < Window->Project->EEPROMBuffer.Size(); ++a)
            image.push_back(a % 2 ? 0x55 : 0xFF);
        Set(Window->Project->EEPROMBuffer, image);
        for (const std::uint8_t delay : {std::uint8_t{1}, std::uint8_t{0}}) {
            SCOPED_TRACE(int{delay});
            std::fill(Chip->Eeprom().begin(), Chip->Eeprom().end(), 0x00);
            Driver().EEPROMTimeOverride = delay;
            EXPECT_TRUE(AnyComplete(Run("ProgramEEPROM", std::nullopt))) << Window->StatusText();
            EXPECT_EQ(Chip->Eeprom(), image);
            EXPECT_TRUE(Chip->Violations().empty());
        }
    }
}

// The ATtiny12 polls every value but FFh, and waits long enough after FFh for the next byte.
TEST_F(Writes, AnUnlockedATtiny12TakesEveryByteAtItsOwnDelays) {
    StartChip("ATtiny12");
    const std::vector<std::uint8_t> image = {0x7F, 0x55, 0x80, 0x56, 0xFF, 0x57};
    std::fill(Chip->Eeprom().begin(), Chip->Eeprom().end(), 0x00);
    Set(Window->Project->EEPROMBuffer, image);
    const std::vector<std::uint8_t> expected = Values(Window->Project->EEPROMBuffer);
    EXPECT_TRUE(AnyComplete(Run("ProgramEEPROM", std::nullopt))) << Window->StatusText();
    EXPECT_EQ(Chip->Eeprom(), expected);
    EXPECT_TRUE(Chip->Violations().empty());
}

// In lock mode 3 these parts answer 00 01 02 for their signature: every command takes that for the
// selected part locked, never for another device. The lock bits and fuses read, the fuses still
// program, and a lock write that would clear a lock bit is refused.
TEST_F(Writes, ALockedPartThatHidesItsSignatureIsNamedLockedInEveryCommand) {
    for (const char* part : {"AT90S2343", "AT90S4433", "ATtiny22", "ATtiny12"}) {
        SCOPED_TRACE(part);
        StartChip(part);
        Window->Programmer->ProgramLockBits(0xF9);
        ASSERT_EQ(Chip->Fuse(fkLock) & 0x06, 0x00);

        Window->FusePage()->SetLockBitsValue("11111111", "");
        Run("ReadLockBits", std::nullopt);
        EXPECT_EQ(Window->StatusText().rfind("0|Lockbits: Read Complete- Lockbits=", 0), 0u)
            << Window->StatusText();
        EXPECT_EQ(WrittenLockMode(*Window->Project->Device()->GetOptions(0x02)->LockBits,
                                  static_cast<std::uint8_t>(Window->FusePage()->GetLockBits())),
                  3);

        Run("ReadFuses", std::nullopt);
        EXPECT_EQ(Window->StatusText().rfind("0|Fuses: Read Complete", 0), 0u) << Window->StatusText();

        const std::uint8_t fuse = Chip->Fuse(fkLow);
        Run("ProgramFuses", std::nullopt);
        EXPECT_EQ(Window->StatusText().rfind("0|Fuses: Programmed", 0), 0u) << Window->StatusText();
        EXPECT_EQ(Chip->Fuse(fkLow), fuse);

        Window->FusePage()->SetLockBitsValue("11111111", "");
        Run("ProgramLockbits", std::nullopt);
        EXPECT_EQ(Window->StatusText(),
                  "2|HALVEX: the chip is in lock mode 3: its lock bits cannot be cleared "
                  "until the chip is erased; nothing was written");
        EXPECT_EQ(Hint(), "HINT: Erase the chip first: the erase clears the lock bits");
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x06, 0x00);
        EXPECT_TRUE(Chip->Violations().empty());
    }
}

// A part that shows its signature locked: Program Lock Bits alone does not know the lock mode before it
// writes, and after the write says what only an erase mends: the lock mode, or the boot lock bits where
// only they stay programmed.
TEST_F(Writes, ALoneLockWriteThatCannotClearALockBitSaysWhichAndTheErase) {
    const struct {
        std::uint8_t Locked;
        const char* Status;
    } cases[] = {
        {0xFE,
         "2|HALVEX: the chip is in lock mode 2: its lock bits cannot be cleared until the chip is erased"},
        {0xFB, "2|HALVEX: the chip's boot lock bits are programmed: they cannot be cleared until the chip is "
               "erased"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.Locked});
        StartChip("ATmega8");
        Window->Programmer->ProgramLockBits(c.Locked);
        ASSERT_EQ(Chip->Fuse(fkLock) & 0x3F, c.Locked & 0x3F);
        Window->FusePage()->SetLockBitsValue("11111111", "");
        EXPECT_FALSE(AnyComplete(Run("ProgramLockbits", std::nullopt)));
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Hint(), "HINT: Erase the chip first: the erase clears the lock bits");
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x3F, c.Locked & 0x3F);
        EXPECT_TRUE(Chip->Violations().empty());
    }
}

// A part that cannot read its lock bits: FFh, which programs none, is not called done on a chip in lock
// mode 2, which stays so.
TEST_F(Writes, ALockWriteThatProgramsNoLockBitIsNotComplete) {
    for (const char* part : {"AT90S1200", "AT90S2313"}) {
        SCOPED_TRACE(part);
        StartChip(part);
        Window->Programmer->ProgramLockBits(0xFD);
        ASSERT_EQ(Chip->Fuse(fkLock) & 0x06, 0x04);
        Window->FusePage()->SetLockBitsValue("11111111", "");
        EXPECT_FALSE(AnyComplete(Run("ProgramLockbits", std::nullopt)));
        EXPECT_EQ(Window->StatusText(),
                  "2|HALVEX: no lock bit was programmed: the value programs none, and only a "
                  "chip erase clears lock bits; nothing was written");
        EXPECT_EQ(Hint(), "HINT: Erase the chip first: the erase clears the lock bits");
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x06, 0x04);
    }
}

// The erase of the older parts ends with a RESET pulse, which the simulated parts wait for.
TEST_F(Writes, AnEraseThatEndsWithAResetPulseGivesIt) {
    for (const TChipDescription& chip : ChipDescriptions()) {
        if (!chip.EraseEndsWithResetPulse) continue;
        SCOPED_TRACE(chip.Name);
        StartChip(std::string(chip.Name));
        Fill(Chip->Flash(), 1);
        EXPECT_TRUE(AnyComplete(Run("DeviceErase", std::nullopt))) << Window->StatusText();
        EXPECT_EQ(Chip->Flash(), std::vector<std::uint8_t>(Chip->Flash().size(), 0xFF));
        EXPECT_TRUE(Chip->Violations().empty());
    }
}

// Another board put on the clip after the erase of a run: the flash step looks before it writes, so the
// run ends at once, with neither chip changed.
TEST_F(Writes, ALaterWriteOfARunLooksForTheChipFirst) {
    StartChip("ATmega2560");
    ChooseSteps(Window->Settings, {as_EraseDevice, as_ProgramFlash});
    THexList& image = Window->Project->FlashBuffer;
    Fill(image, 6);
    for (std::uint32_t a = 4096; a < image.Size(); ++a)
        image.SetValue(a, 0xFF);
    const std::size_t from = Chip->Log().size();
    ASSERT_TRUE(RunCompleted(Run("AutoProgram", std::nullopt)));
    // The erase's after its enable and at its end, the flash step's before it writes and at its end.
    const std::vector<std::size_t> checks = SignatureChecks(std::span(Chip->Log()).subspan(from));
    ASSERT_EQ(checks.size(), 4u);

    std::fill(Chip->Flash().begin(), Chip->Flash().end(), 0xFF);
    TSimChip other(Chip->Description(), Time.Virtual);
    const std::uint64_t start = Time.Virtual.NowNs();
    const std::vector<std::string> lines = Run("AutoProgram", TFault{sfSwap, checks[2]}, &other);
    EXPECT_FALSE(RunCompleted(lines));
    EXPECT_EQ(Window->StatusText(),
              "2|HALVEX: the chip stopped answering before the write; step 1 of the run was done");
    EXPECT_LT(Time.Virtual.NowNs() - start, 3 * Seconds);
    EXPECT_EQ(Chip->Flash(), std::vector<std::uint8_t>(Chip->Flash().size(), 0xFF));
    EXPECT_EQ(other.Flash(), std::vector<std::uint8_t>(other.Flash().size(), 0xFF));
    EXPECT_FALSE(other.ProgrammingMode());
    // The board put on heard the signature read and nothing of the image.
    ASSERT_FALSE(other.Log().empty());
    for (const TSimInstruction& i : other.Log())
        EXPECT_EQ(i.Bytes[0], 0x30);
}

} // namespace
