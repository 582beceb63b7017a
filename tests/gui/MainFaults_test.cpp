// A chip that goes away during a command, and comes back or not: power cut at an instruction, a
// brown-out of some pin writes, or another chip on the clip. Every command ends in an error and a
// read changes nothing; the same commands without the fault end complete with the right data.
// End to end: the window against the cable driver on a simulated port, cable and chip.

#include "AutoProgramSettings.h"
#include "ChipFaultsRig.h"

#include "dialogs/CalibrationLocationDialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// ---- one command, with and without its fault ----

struct TCommandRow {
    const char* Name;
    const char* Device;
    const char* Action;
    TFault Fault;
    const char* Failure; // the status line after the fault
};

const TCommandRow CommandRows[] = {
    {"ReadEEPROMPowerCut", "ATmega8", "ReadEEPROM", {sfPowerCut, 300}, ReadFailed},
    {"ReadFlashPowerCut", "ATmega128", "ReadFlash", {sfPowerCut, 20000}, ReadFailed},
    // The low fuse's read is an operation of eight instructions: the enable, the signature, the read
    // and the closing signature. The high fuse's sends no enable.
    {"ReadFusesPowerCutBeforeTheHighFuse", "ATmega8", "ReadFuses", {sfPowerCut, 8}, ReadFailed},
    {"ReadCalibrationChipSwappedAfterTheCheck", "ATmega8", "ReadCal", {sfSwap, 4}, ReadFailed},
    {"VerifyFlashBrownOut", "ATmega8", "VerifyFlash", {sfBrownOut, 2000, 400}, ReadFailed},
    {"VerifyEEPROMBrownOut", "ATmega8", "Verifyeeprom", {sfBrownOut, 100, 400}, ReadFailed},
    {"ProgramFlashBrownOutATmega8", "ATmega8", "ProgramFlash", {sfBrownOut, 2000, 400}, WriteFailed},
    {"ProgramFlashLongBrownOutATmega128",
     "ATmega128",
     "ProgramFlash",
     {sfBrownOut, 30000, 20000},
     WriteFailed},
    {"ProgramFlashBrownOutAT90S1200", "AT90S1200", "ProgramFlash", {sfBrownOut, 300, 400}, WriteFailed},
    {"ProgramEEPROMBrownOut", "ATmega8", "ProgramEEPROM", {sfBrownOut, 100, 400}, WriteFailed},
    // Another chip on the clip between two reads: the low fuse's read is eight instructions, the
    // high fuse's four. The chip put on was never enabled, so it answers nothing.
    {"ReadFusesChipSwappedBeforeTheHighFuse", "ATmega8", "ReadFuses", {sfSwap, 8}, ReadFailed},
    {"ReadFusesChipSwappedBeforeTheExtendedFuse", "ATmega128", "ReadFuses", {sfSwap, 12}, ReadFailed},
    {"ReadFusesResetBeforeTheHighFuse", "ATmega8", "ReadFuses", {sfBrownOut, 8, 0}, ReadFailed},
};

class FaultyCommand : public ChipFaults, public testing::WithParamInterface<TCommandRow> {
protected:
    // The buffers and the page hold other values than the chip, except where a verify or a write
    // is to find its image there.
    void Prepare() {
        const std::string action = GetParam().Action;
        const bool verify = action.rfind("Verify", 0) == 0;
        const bool program = action.rfind("Program", 0) == 0;
        Fill(Window->Project->FlashBuffer, 3);
        Fill(Window->Project->EEPROMBuffer, 5);
        if (!program) {
            Fill(Chip->Flash(), 1);
            Fill(Chip->Eeprom(), 2);
        }
        if (verify) {
            Chip->Flash() = Values(Window->Project->FlashBuffer);
            Chip->Eeprom() = Values(Window->Project->EEPROMBuffer);
        }
        if (Has(dfReadLowFuse)) Window->FusePage()->SetFusesValue("11111111");
        if (Has(dfHighFuse)) Window->FusePage()->SetHighFusesValue("11111111");
    }

    // What the command left when it completed: the chip's data in the window, or the window's on
    // the chip.
    void ExpectItsData() {
        const std::string action = GetParam().Action;
        const TPiroxProject& p = *Window->Project;
        if (action == "ReadFlash" || action == "ProgramFlash" || action == "VerifyFlash") {
            EXPECT_EQ(Values(p.FlashBuffer), Chip->Flash());
        }
        if (action == "ReadEEPROM" || action == "ProgramEEPROM" || action == "Verifyeeprom") {
            EXPECT_EQ(Values(p.EEPROMBuffer), Chip->Eeprom());
        }
        if (action == "ReadFuses") {
            EXPECT_EQ(Window->FusePage()->GetFuses(ForSaving), ByteToBinStr(Chip->Fuse(fkLow)));
            EXPECT_EQ(Window->FusePage()->GetHighFuses(ForSaving), ByteToBinStr(Chip->Fuse(fkHigh)));
        }
        if (action == "ReadCal") {
            ASSERT_EQ(Script.Boxes.size(), 1u);
            std::string expected = "Calibration Bytes are: ";
            for (int i = 0; i < Chip->Description().CalibrationCount; ++i)
                expected += "\r\n0x0" + IntToHex(static_cast<std::uint32_t>(i), 2) + "=" +
                            IntToHex(Chip->Description().Calibration[i], 2);
            EXPECT_EQ(Script.Boxes[0].Text, expected);
        }
    }
};

TEST_P(FaultyCommand, EndsInAnErrorAndKeepsWhatTheWindowShowed) {
    const TCommandRow& row = GetParam();
    StartChip(row.Device);
    Prepare();
    const TShown before = Shown();
    // The chip that lands on the clip: the same kind, with calibration bytes of its own.
    TChipDescription otherKind = Chip->Description();
    for (std::uint8_t& b : otherKind.Calibration)
        b = static_cast<std::uint8_t>(b + 0x10);
    TSimChip other(otherKind, Time.Virtual);

    const std::vector<std::string> lines = Run(row.Action, row.Fault, &other);
    EXPECT_EQ(Window->StatusText(), row.Failure);
    EXPECT_FALSE(AnyComplete(lines));
    EXPECT_TRUE(Shown() == before);
    EXPECT_TRUE(Script.Boxes.empty());
    EXPECT_FALSE(Window->Busy());
}

TEST_P(FaultyCommand, WithoutTheFaultCompletesWithTheRightData) {
    const TCommandRow& row = GetParam();
    StartChip(row.Device);
    Prepare();
    const std::vector<std::string> lines = Run(row.Action, std::nullopt);
    EXPECT_EQ(Window->StatusText().rfind("0|", 0), 0u) << Window->StatusText();
    EXPECT_TRUE(AnyComplete(lines));
    ExpectItsData();
    EXPECT_TRUE(Chip->Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultyCommand, testing::ValuesIn(CommandRows),
                         [](const testing::TestParamInfo<TCommandRow>& info) { return info.param.Name; });

// ---- the erase ----

struct TEraseRow {
    const char* Device;
    TFault Fault;
};

class FaultyErase : public ChipFaults, public testing::WithParamInterface<TEraseRow> {
protected:
    // Flash and EEPROM hold data and lock bit 1 is programmed, so an erase that took shows.
    void Prepare() {
        Fill(Chip->Flash(), 1);
        Fill(Chip->Eeprom(), 2);
        Window->Programmer->ProgramLockBits(0xFE);
        ASSERT_EQ(Chip->Fuse(fkLock) & 0x01, 0);
    }
};

// The fault strikes as the erase instruction goes out, after the enable and the signature check.
TEST_P(FaultyErase, EndsInAnErrorWhenTheChipMissedTheErase) {
    StartChip(GetParam().Device);
    Prepare();
    const std::vector<std::uint8_t> flash = Chip->Flash();
    TSimChip other(Chip->Description(), Time.Virtual);
    const std::vector<std::string> lines = Run("DeviceErase", GetParam().Fault, &other);
    EXPECT_EQ(Window->StatusText(), WriteFailed);
    EXPECT_FALSE(AnyComplete(lines));
    EXPECT_EQ(Chip->Flash(), flash);
    EXPECT_EQ(Chip->Fuse(fkLock) & 0x01, 0);
}

TEST_P(FaultyErase, WithoutTheFaultErasesAndClearsTheLock) {
    StartChip(GetParam().Device);
    Prepare();
    EXPECT_TRUE(AnyComplete(Run("DeviceErase", std::nullopt)));
    EXPECT_EQ(Window->StatusText().rfind("0|Erase: Complete", 0), 0u) << Window->StatusText();
    EXPECT_EQ(Chip->Flash(), std::vector<std::uint8_t>(Chip->Flash().size(), 0xFF));
    EXPECT_EQ(Chip->Fuse(fkLock), 0xFF);
    EXPECT_TRUE(Chip->Violations().empty());
}

std::vector<TEraseRow> EraseRows() {
    std::vector<TEraseRow> rows;
    for (const char* device : {"ATmega8", "ATtiny13", "ATmega2560"}) {
        for (const std::uint32_t writes : {0u, 10u, 30u})
            rows.push_back({device, {sfBrownOut, 4, writes}});
        rows.push_back({device, {sfSwap, 4}});
    }
    return rows;
}

std::string EraseRowName(const testing::TestParamInfo<TEraseRow>& info) {
    const TFault& f = info.param.Fault;
    return std::string(info.param.Device) + (f.Kind == sfSwap
                                                 ? std::string("ChipSwapped")
                                                 : "BrownOutOf" + std::to_string(f.PinWrites) + "Writes");
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultyErase, testing::ValuesIn(EraseRows()), EraseRowName);

// ---- Program Fuses with another chip put on after the low fuse ----

class FusesOnTwoChips : public ChipFaults, public testing::WithParamInterface<const char*> {};

// The low fuse's operation: the enable, the signature, the lock read, the write, its read-back and
// the closing signature. The high fuse's write, sent without an enable, reaches no chip in
// programming mode.
TEST_P(FusesOnTwoChips, EndsSayingTheLowFuseWasWritten) {
    StartChip("ATmega8");
    Window->FusePage()->SetFusesValue("01100100");
    Window->FusePage()->SetHighFusesValue("11010001");
    const std::uint8_t high = Chip->Fuse(fkHigh);
    TSimChip other(*FindChipDescription(GetParam()), Time.Virtual);
    const std::uint8_t otherLow = other.Fuse(fkLow), otherHigh = other.Fuse(fkHigh);

    const std::vector<std::string> lines = Run("ProgramFuses", TFault{sfSwap, 10}, &other);
    EXPECT_EQ(Window->StatusText(), std::string(WriteFailed) + "; the low fuse was written");
    EXPECT_FALSE(AnyComplete(lines));
    EXPECT_EQ(Chip->Fuse(fkLow), 0x64);
    EXPECT_EQ(Chip->Fuse(fkHigh), high);
    EXPECT_EQ(other.Fuse(fkLow), otherLow);
    EXPECT_EQ(other.Fuse(fkHigh), otherHigh);
    EXPECT_FALSE(other.ProgrammingMode());
}

INSTANTIATE_TEST_SUITE_P(Chips, FusesOnTwoChips, testing::Values("ATmega8", "ATtiny13"));

// ---- production runs ----

// The run keeps the chip's EEPROM: read first, then erased with the flash, programmed back and
// verified. A read the chip did not stay for stops the run before its erase.
TEST_F(ChipFaults, AProductionRunStopsAtAnUnprovenEEPROMReadBeforeItsErase) {
    StartChip("ATmega8");
    ChooseSteps(Window->Settings, {as_ReadEEPROM, as_EraseDevice, as_ProgramFlash, as_VerifyFlash,
                                   as_ProgramEEPROM, as_VerifyEEPROM});
    Fill(Chip->Eeprom(), 9);
    Fill(Chip->Flash(), 4);
    const std::vector<std::uint8_t> kept = Chip->Eeprom();
    const std::vector<std::uint8_t> oldFlash = Chip->Flash();
    Fill(Window->Project->FlashBuffer, 6);

    const std::vector<std::string> failed = Run("AutoProgram", TFault{sfBrownOut, 300, 400});
    EXPECT_FALSE(RunCompleted(failed));
    EXPECT_EQ(Window->StatusText(), ReadFailed);
    EXPECT_EQ(Chip->Eeprom(), kept);
    EXPECT_EQ(Chip->Flash(), oldFlash);

    // The next run, undisturbed, is the first to count.
    const std::vector<std::string> run = Run("AutoProgram", std::nullopt);
    ASSERT_TRUE(RunCompleted(run));
    EXPECT_EQ(run.back().rfind("Auto Program: Complete (1 devices programmed this session", 0), 0u)
        << run.back();
    EXPECT_EQ(Chip->Eeprom(), kept);
    EXPECT_EQ(Chip->Flash(), Values(Window->Project->FlashBuffer));
}

// An erase the chip missed stops the run before the image goes over the old one.
TEST_F(ChipFaults, AProductionRunStopsAtAnEraseTheChipMissed) {
    StartChip("ATmega8");
    ChooseSteps(Window->Settings, {as_EraseDevice, as_ProgramFlash, as_ProgramEEPROM});
    Fill(Chip->Flash(), 4);
    const std::vector<std::uint8_t> oldFlash = Chip->Flash();
    Fill(Window->Project->FlashBuffer, 6);

    EXPECT_FALSE(RunCompleted(Run("AutoProgram", TFault{sfBrownOut, 4, 20})));
    EXPECT_EQ(Window->StatusText(), WriteFailed);
    EXPECT_EQ(Chip->Flash(), oldFlash);

    ASSERT_TRUE(RunCompleted(Run("AutoProgram", std::nullopt)));
    EXPECT_EQ(Chip->Flash(), Values(Window->Project->FlashBuffer));
}

// Another chip of the same kind put on the clip before any signature check of a run: the check after
// its first enable and the checks that close each step's operation. Whichever it is, the run ends in
// an error, which says which steps were done.
TEST_F(ChipFaults, AProductionRunNeverCompletesOnASecondChip) {
    StartChip("ATmega8");
    ChooseSteps(Window->Settings, {as_ReadEEPROM, as_EraseDevice, as_ProgramFlash, as_VerifyFlash,
                                   as_ProgramEEPROM, as_VerifyEEPROM});
    Fill(Chip->Flash(), 4);
    Fill(Chip->Eeprom(), 9);
    const std::vector<std::uint8_t> flash = Chip->Flash(), eeprom = Chip->Eeprom();
    Fill(Window->Project->FlashBuffer, 6);

    // Where the checks stand in an undisturbed run: three signature reads in a row.
    const std::size_t from = Chip->Log().size();
    ASSERT_TRUE(RunCompleted(Run("AutoProgram", std::nullopt)));
    const std::vector<std::size_t> checks = SignatureChecks(std::span(Chip->Log()).subspan(from));
    // The first step's after its enable, then one closing each of the six steps' operations, and one
    // before the first write of each later memory write.
    ASSERT_EQ(checks.size(), 9u);
    const std::string readStopped = "2|HALVEX: the chip stopped answering during the read; ";
    const std::string writeBefore = "2|HALVEX: the chip stopped answering before the write; ";
    const std::string expected[] = {
        "2|HALVEX: Wrong device: the selected ATmega8 has signature 1E9307, the chip answers 000000; nothing "
        "was read",
        ReadFailed,
        std::string(WriteFailed) + "; step 1 of the run was done",
        writeBefore + "steps 1-2 of the run were done",
        std::string(WriteFailed) + "; steps 1-2 of the run were done",
        readStopped + "steps 1-3 of the run were done",
        writeBefore + "steps 1-4 of the run were done",
        std::string(WriteFailed) + "; steps 1-4 of the run were done",
        readStopped + "steps 1-5 of the run were done",
    };

    for (std::size_t n = 0; n < checks.size(); ++n) {
        SCOPED_TRACE(n);
        // Back on the clip, the first chip starts afresh, as after a power-up.
        PutBack();
        Chip->SetPowered(false);
        Chip->SetPowered(true);
        Chip->Flash() = flash;
        Chip->Eeprom() = eeprom;
        TSimChip other(Chip->Description(), Time.Virtual);
        const std::vector<std::string> lines = Run("AutoProgram", TFault{sfSwap, checks[n]}, &other);
        EXPECT_FALSE(RunCompleted(lines));
        EXPECT_EQ(Window->StatusText(), expected[n]);
        EXPECT_FALSE(other.ProgrammingMode());
        EXPECT_EQ(other.Flash(), std::vector<std::uint8_t>(other.Flash().size(), 0xFF));
    }
}

// A calibration copy whose read is not proven programs nothing: the run stops before its flash step.
TEST_F(ChipFaults, ACalibrationCopyThatIsNotProvenProgramsNothing) {
    StartChip("ATmega8");
    ChooseSteps(Window->Settings, {as_CopyCalibration, as_ProgramFlash});
    const std::uint32_t last = static_cast<std::uint32_t>(Window->Project->FlashBuffer.Size()) - 1;
    StoreCalibrationLocation(Window->Settings, cm_EndOfFlash, static_cast<int>(last));
    Fill(Window->Project->FlashBuffer, 6);
    const std::vector<std::uint8_t> image = Values(Window->Project->FlashBuffer);
    const std::vector<std::uint8_t> erased = Chip->Flash();

    for (const std::uint32_t writes : {20u, 50u, 80u}) {
        SCOPED_TRACE(writes);
        // During the second calibration byte's read.
        const std::vector<std::string> failed = Run("AutoProgram", TFault{sfBrownOut, 5, writes});
        EXPECT_FALSE(RunCompleted(failed));
        EXPECT_EQ(Window->StatusText(), ReadFailed);
        EXPECT_EQ(Values(Window->Project->FlashBuffer), image);
        EXPECT_EQ(Chip->Flash(), erased);
    }

    ASSERT_TRUE(RunCompleted(Run("AutoProgram", std::nullopt)));
    const std::vector<std::uint8_t> expected = {0xA1, 0xA4, 0xA8, 0xAC};
    EXPECT_EQ(std::vector<std::uint8_t>(Chip->Flash().end() - 4, Chip->Flash().end()), expected);
}

// ---- lock mode 3 on the parts that hide their signature in it ----

enum TLockFault { lfNone, lfPowerCutBeforeTheWrite, lfCellsDoNotProgram };

struct TLockRow {
    const char* Device;
    TLockFault Fault;
};

class LockMode3 : public ChipFaults, public testing::WithParamInterface<TLockRow> {};

TEST_P(LockMode3, CompletesOnlyWhenTheLockTook) {
    const TLockRow& row = GetParam();
    StartChip(row.Device);
    Window->FusePage()->SetLockBitsValue("11111001", "");
    ASSERT_EQ(Window->FusePage()->GetLockBits(), 0xF9);
    std::optional<TFault> fault;
    // The enable and the signature check go first.
    if (row.Fault == lfPowerCutBeforeTheWrite) fault = TFault{sfPowerCut, 4};
    if (row.Fault == lfCellsDoNotProgram) Chip->KeepFuse(fkLock);

    const std::vector<std::string> lines = Run("ProgramLockbits", fault);
    switch (row.Fault) {
    case lfNone:
        EXPECT_EQ(Window->StatusText().rfind("0|Lockbits: Programming Complete - Lockbits=11111001", 0), 0u)
            << Window->StatusText();
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x06, 0);
        break;
    case lfPowerCutBeforeTheWrite:
        EXPECT_EQ(Window->StatusText(), WriteFailed);
        EXPECT_FALSE(AnyComplete(lines));
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x06, 0x06);
        break;
    case lfCellsDoNotProgram:
        EXPECT_EQ(Window->StatusText(), "2|Lock Bits: Verification Failed");
        EXPECT_FALSE(AnyComplete(lines));
        EXPECT_EQ(Chip->Fuse(fkLock) & 0x06, 0x06);
        break;
    }
}

std::vector<TLockRow> LockRows() {
    std::vector<TLockRow> rows;
    for (const char* device : {"AT90S1200", "AT90S2343", "ATtiny22", "AT90S4433"})
        for (const TLockFault fault : {lfNone, lfPowerCutBeforeTheWrite, lfCellsDoNotProgram})
            rows.push_back({device, fault});
    return rows;
}

std::string LockRowName(const testing::TestParamInfo<TLockRow>& info) {
    const char* const faults[] = {"Undisturbed", "PowerCutBeforeTheWrite", "CellsDoNotProgram"};
    return std::string(info.param.Device) + faults[info.param.Fault];
}

INSTANTIATE_TEST_SUITE_P(Parts, LockMode3, testing::ValuesIn(LockRows()), LockRowName);

} // namespace
