// One chip from a command's first programming enable to its end: the later operations of a command
// send no enable and read the lock bits no more, so a chip put on meanwhile is never started; a lock
// that forbids the work is named only when the chip answered it.

#include "CableRig.h"
#include "MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TOperations = std::function<void(THalvex&, THexList& flash, THexList& eeprom)>;

// The device's lock reads from `from` on.
int LockReads(const TCableRig& rig, std::size_t from) {
    int n = 0;
    for (const TSimInstruction& i : rig.LogFrom(from))
        n += rig.IsLockRead(i.Bytes);
    return n;
}

int Enables(const TCableRig& rig, std::size_t from) {
    int n = 0;
    for (const TSimInstruction& i : rig.LogFrom(from))
        n += TCableRig::IsEnable(i.Bytes);
    return n;
}

// What one command sends: a single enable, however many operations, and at most one lock read; an
// erase or a lock write inside the command tells what the lock bits are without a read.
TEST(CableCommand, OneEnableAndOneLockReadACommand) {
    const struct {
        const char* Name;
        const char* Part;
        int Enables; // a part that ends its erase with a RESET pulse starts afresh there
        int LockReads;
        TOperations Run;
    } cases[] = {
        {"read fuses", "ATmega128", 1, 0,
         [](THalvex& d, THexList&, THexList&) {
             d.ReadFuses(false);
             d.ReadHighFuses();
             d.ReadFuses(true);
         }},
        {"program fuses", "ATmega128", 1, 1,
         [](THalvex& d, THexList&, THexList&) {
             d.ProgramFuses(0xE1, false);
             d.ProgramHighFuses(0x99);
             d.ProgramFuses(0xFD, true);
         }},
        {"read EEPROM, erase, program and verify both", "ATmega8", 1, 1,
         [](THalvex& d, THexList& flash, THexList& eeprom) {
             d.ReadEEPROM(eeprom);
             d.ChipErase();
             d.ProgramFlash(flash);
             d.VerifyFlash(flash, true);
             d.ProgramEEPROM(eeprom);
             d.VerifyEEPROM(eeprom, true);
         }},
        {"erase first", "ATtiny13", 1, 0,
         [](THalvex& d, THexList& flash, THexList&) {
             d.ChipErase();
             d.ProgramFlash(flash);
             d.ReadFlash(flash);
         }},
        // The write's own read-back is the one lock read.
        {"lock, then read", "ATmega8", 1, 1,
         [](THalvex& d, THexList& flash, THexList&) {
             d.ProgramLockBits(0xFC);
             EXPECT_EQ(MessageOf([&] { d.ReadFlash(flash); }).rfind("the chip is in lock mode 3: ", 0), 0u);
         }},
        {"program and verify EEPROM", "AT90S1200", 1, 0,
         [](THalvex& d, THexList&, THexList& eeprom) {
             d.ProgramEEPROM(eeprom);
             d.VerifyEEPROM(eeprom, true);
         }},
        {"erase with a reset pulse", "AT90S2313", 2, 0,
         [](THalvex& d, THexList& flash, THexList&) {
             d.ChipErase();
             d.ProgramFlash(flash);
             d.VerifyFlash(flash, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenCableRig rig(c.Part);
        rig.Driver->Close();
        rig.Driver->Open();
        THexList flash = rig.FlashBuffer();
        THexList eeprom = rig.EEPROMBuffer();
        for (std::uint32_t a = 0; a < 64; ++a) {
            flash.SetValue(a, static_cast<std::uint8_t>(a + 1));
            eeprom.SetValue(a, static_cast<std::uint8_t>(a + 2));
        }
        const std::size_t from = rig.Chip.Log().size();
        rig.Driver->BeginCommand();
        c.Run(*rig.Driver, flash, eeprom);
        rig.Driver->EndCommand();
        EXPECT_EQ(Enables(rig, from), c.Enables);
        EXPECT_EQ(LockReads(rig, from), c.LockReads);
        EXPECT_TRUE(rig.Chip.Violations().empty());
    }
}

// The erase that ends with a RESET pulse starts whatever chip is on the clip, so inside a command it
// first proves that the chip is still the one the last operation left.
TEST(CableCommand, AResetPulseEraseRefusesAChipPutOnSinceTheLastOperation) {
    TOpenCableRig rig("AT90S2313");
    TSimChip other(rig.Chip.Description(), rig.ClockScope.Virtual);
    other.Flash()[0] = 0x12;
    THexList eeprom = rig.EEPROMBuffer();
    rig.Driver->BeginCommand();
    rig.Driver->ReadEEPROM(eeprom);
    rig.Cable.SetChip(&other);
    EXPECT_EQ(MessageOf([&] { rig.Driver->ChipErase(); }),
              "the chip was reset or changed between two operations of the command");
    rig.Driver->EndCommand();
    EXPECT_EQ(other.Flash()[0], 0x12);
    EXPECT_FALSE(other.ProgrammingMode());
}

// A lock write that is not proven leaves the lock mode unknown, so a later operation of the command
// reads it again rather than trust what was read before the write.
TEST(CableCommand, ALockWriteThatFailsItsReadBackForgetsTheLockMode) {
    TOpenCableRig rig("ATmega8");
    rig.Chip.KeepFuse(fkLock);
    THexList eeprom = rig.EEPROMBuffer();
    rig.Driver->BeginCommand();
    rig.Driver->ReadEEPROM(eeprom);
    ASSERT_EQ(rig.Driver->KnownLockMode, 1);
    EXPECT_EQ(MessageOf([&] { rig.Driver->ProgramLockBits(0xFC); }), "Lock Bits: Verification Failed");
    EXPECT_EQ(rig.Driver->KnownLockMode, 0);
    const std::size_t from = rig.Chip.Log().size();
    rig.Driver->ReadEEPROM(eeprom);
    EXPECT_EQ(LockReads(rig, from), 1);
    rig.Driver->EndCommand();
}

// The lock read answered by a chip that lost power reads as both lock bits programmed; the signature
// read after it tells that nothing answered.
TEST(CableCommand, ALockReadTheChipDidNotAnswerNamesNoLock) {
    const struct {
        const char* Name;
        std::function<void(THalvex&, THexList&)> Run;
        const char* Failure;
    } cases[] = {
        {"program", [](THalvex& d, THexList& b) { d.ProgramFlash(b); },
         "the chip stopped answering before the write; nothing was written"},
        {"read", [](THalvex& d, THexList& b) { d.ReadFlash(b); },
         "the chip stopped answering during the read; nothing was changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenCableRig rig("ATmega8");
        THexList flash = rig.FlashBuffer();
        flash.SetValue(0, 0x5A);
        const std::size_t from = rig.Chip.Log().size();
        // The enable and the signature check have gone out.
        rig.Host.OnProcessMessages = [&] {
            if (rig.Chip.Log().size() - from == 4) rig.Chip.SetPowered(false);
        };
        EXPECT_EQ(MessageOf([&] { c.Run(*rig.Driver, flash); }), c.Failure);
    }
}

} // namespace
