// The cable driver writes a chip only when it is the selected device: every writing operation
// reads the signature first and refuses another chip's before sending anything that writes, and
// reads it again after the write.

#include "CableRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a chip holds, to show that a refused operation changed none of it.
struct TChipContents {
    std::vector<std::uint8_t> Flash, Eeprom;
    std::uint8_t Low, High, Lock;

    bool operator==(const TChipContents&) const = default;
};

TChipContents ContentsOf(TSimChip& chip) {
    return {chip.Flash(), chip.Eeprom(), chip.Fuse(fkLow), chip.Fuse(fkHigh), chip.Fuse(fkLock)};
}

bool ReadsOnly(const std::vector<TSimInstruction>& log) {
    for (const TSimInstruction& i : log)
        if (!TCableRig::IsEnable(i.Bytes) && i.Bytes[0] != 0x30) return false;
    return true;
}

struct TWrite {
    const char* Name;
    std::function<void(TOpenCableRig&)> Run;
};

THexList Filled(THexList buffer) {
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        buffer.SetValue(a, static_cast<std::uint8_t>(a));
    return buffer;
}

const TWrite Writes[] = {
    {"erase", [](TOpenCableRig& rig) { rig.Driver->ChipErase(); }},
    {"flash",
     [](TOpenCableRig& rig) {
         THexList b = Filled(rig.FlashBuffer());
         rig.Driver->ProgramFlash(b);
     }},
    {"EEPROM",
     [](TOpenCableRig& rig) {
         THexList b = Filled(rig.EEPROMBuffer());
         rig.Driver->ProgramEEPROM(b);
     }},
    {"low fuse", [](TOpenCableRig& rig) { rig.Driver->ProgramFuses(0x00, false); }},
    {"high fuse", [](TOpenCableRig& rig) { rig.Driver->ProgramHighFuses(0x00); }},
    {"lock bits", [](TOpenCableRig& rig) { rig.Driver->ProgramLockBits(0xFC); }},
};

} // namespace

TEST(SignatureCheck, AnotherChipIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* Chip;
        const char* Selected;
        bool Powered;
        const char* Message;
    } cases[] = {
        {"ATtiny13", "ATmega8", true,
         "Wrong device: the selected ATmega8 has signature 1E9307, the chip answers 1E9007 (ATtiny13); "
         "nothing was written"},
        {"ATmega8", "ATmega48", true,
         "Wrong device: the selected ATmega48 has signature 1E920A or 1E9205, the chip answers 1E9307 "
         "(ATmega8); nothing was written"},
        // A part without the enable echo cannot tell a missing chip; its signature can.
        {"AT90S1200", "AT90S1200", false,
         "Wrong device: the selected AT90S1200 has signature 1E9001, the chip answers 000000; nothing was "
         "written"},
    };
    for (const auto& c : cases)
        for (const TWrite& write : Writes) {
            SCOPED_TRACE(std::string(c.Chip) + " as " + c.Selected + ": " + write.Name);
            TOpenCableRig rig(c.Chip);
            rig.Driver->SetDevice(TCableRig::FindDevice(c.Selected));
            rig.Chip.SetPowered(c.Powered);
            const TChipContents before = ContentsOf(rig.Chip);
            const std::size_t from = rig.Chip.Log().size();
            try {
                write.Run(rig);
                ADD_FAILURE() << "written";
            } catch (const EISPException& e) {
                EXPECT_EQ(e.Message, c.Message);
                EXPECT_EQ(e.Source, "HALVEX");
                EXPECT_NE(e.Hint, "");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_TRUE(ReadsOnly(rig.LogFrom(from)));
            EXPECT_EQ(ContentsOf(rig.Chip), before);
            EXPECT_TRUE(rig.Host.Log.empty());
        }
}

TEST(SignatureCheck, TheSelectedChipIsWrittenAfterItsSignatureIsRead) {
    for (const TWrite& write : Writes) {
        SCOPED_TRACE(write.Name);
        TOpenCableRig rig("ATmega8");
        rig.Chip.Flash()[0x10] = 0x00; // for the erase to change
        const TChipContents before = ContentsOf(rig.Chip);
        const std::size_t from = rig.Chip.Log().size();
        write.Run(rig);
        // Opened by an enable and the signature, closed by the signature once more without an enable
        // of its own: a chip that stopped answering shows.
        const std::vector<TSimInstruction> log = rig.OperationLogFrom(from);
        EXPECT_FALSE(ReadsOnly(log));
        EXPECT_NE(ContentsOf(rig.Chip), before);
    }
}

// After the lock write that hides it: the part's own signature means the lock did not take, only
// the bytes' addresses (the ATtiny22's data sheet prints 00h, 01h, 02h) a locked part, and anything
// else (a line no chip drives, noise, another part) no locked chip of this kind.
TEST(SignatureCheck, WhatALockedPartAnswersTellsWhetherTheLockTook) {
    const struct {
        const char* Device;
        const char* Answer;
        TLockedAnswer Means;
    } cases[] = {
        {"AT90S1200", "1E9001", laUnlocked}, {"ATtiny22", "1E9103", laUnlocked},
        {"ATtiny22", "1E9106", laUnlocked},  {"AT90S1200", "000000", laNoChip},
        {"AT90S4433", "FFFFFF", laNoChip},   {"ATtiny22", "000102", laLocked},
        {"AT90S2343", "1E9001", laNoChip},   {"AT90S4433", "00FF00", laNoChip},
        {"AT90S1200", "000102", laLocked},   {"AT90S4433", "000103", laNoChip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockedAnswer(*TCableRig::FindDevice(c.Device), c.Answer), c.Means)
            << c.Device << " " << c.Answer;
}
