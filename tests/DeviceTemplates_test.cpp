// The fuse and lock templates of every cable device, decoded by a simulated part whose data sheet
// gives the device's fuse and lock instructions the same shape; and the families whose bytes the
// data sheets decided, written and read back through the driver.

#include "CableRig.h"

#include "model/CommandTemplate.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"
#include "sim/InstructionSet.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The simulated part that decodes each device's templates.
const std::map<std::string, std::string>& PartOfShape() {
    static const std::map<std::string, std::string> parts = [] {
        const struct {
            const char* Part;
            std::vector<const char*> Devices;
        } groups[] = {
            {"AT90S1200", {"AT90S1200"}},
            // "1010 1100 111x x21x": no fuses, no lock read.
            {"AT90S2313", {"AT90S2313", "AT90S4414", "AT90S8515", "MIRVEL8515"}},
            // "1111 1211" and "xxxx x21x"; ATtiny15's fuse write fixes two more bits in byte 4, which
            // its layout sends as 1.
            {"ATtiny12", {"ATtiny12", "ATtiny15"}},
            // One read for lock and fuse bits, "12Sx xxxR"; AT90S8535's is "12Sx xxxF".
            {"AT90S2343", {"AT90S2343", "AT90S2323", "ATtiny22", "AT90S8535"}},
            // Fuses written in byte 2, read in byte 4.
            {"AT90S4433", {"AT90S4433", "AT90S2333"}},
            {"ATtiny13", {"ATtiny13"}},
            {"ATtiny26", {"ATtiny26"}},
            // The bit-form mega tables without an extended fuse, "111x xxxx" in the lock write; the
            // ATmega323 as its successor ATmega32 (2503Q Table 115).
            {"ATmega8", {"ATmega8", "ATmega8515", "ATmega8535", "ATmega32", "ATmega323"}},
            {"ATmega16", {"ATmega16"}},
            {"ATmega103", {"ATmega103"}},
            {"ATmega161", {"ATmega161"}},
            {"ATmega163", {"ATmega163"}},
            // The bit-form tables with an extended fuse.
            {"ATmega128",
             {"ATmega64", "ATmega128", "ATmega162", "MIRVELM162", "ATmega165", "AT90CAN32", "AT90CAN64",
              "AT90CAN128", "ATtiny2313", "ATtiny4313", "AT90USB646", "AT90USB1286", "AT90USB82",
              "AT90USB162", "AT90PWM2/3", "AT90PWM316"}},
            // "$AC $E0 $00 data byte in" and its kin, every byte as printed. These print the same fuse and
            // lock instructions as the ATmega325: ATmega48/88/168/328 (8025I Table 25-19), ATmega329
            // family (2552H Table 137), ATmega164P/324P/644P (7674F Table 25-17), ATmega324PA/644A/1284P
            // (8272E Table 27-17) and the ATmega169P (8018P Table 27-16), whose signature ATmega169
            // shares.
            {"ATmega325",
             {"ATmega325", "ATmega3250", "ATmega645", "ATmega6450", "ATmega48", "ATmega88", "ATmega168",
              "ATmega328", "ATmega329", "ATmega3290", "ATmega649", "ATmega6490", "ATmega164p", "ATmega324p",
              "ATmega644p", "ATmega324pa", "ATmega644", "ATmega1284p", "ATmega169"}},
            {"ATmega2560", {"ATmega640", "ATmega1280", "ATmega1281", "ATmega2560", "ATmega2561"}},
            {"ATtiny25", {"ATtiny25", "ATtiny45", "ATtiny85", "ATtiny24", "ATtiny44", "ATtiny84"}},
            {"ATtiny261", {"ATtiny261", "ATtiny461", "ATtiny861"}},
        };
        std::map<std::string, std::string> out;
        for (const auto& g : groups)
            for (const char* d : g.Devices)
                out[d] = g.Part;
        return out;
    }();
    return parts;
}

// The value of a layout with every letter at `level`, the fixed bits as the layout gives them.
std::uint8_t LayoutValue(const std::string& layout, char level) {
    std::string bits = layout;
    for (char& c : bits)
        if (FindFuseInfo(c)) c = level;
    return static_cast<std::uint8_t>(std::stoi(bits, nullptr, 2));
}

std::uint8_t BitOf(std::size_t position) {
    return static_cast<std::uint8_t>(0x80 >> position);
}

// Outside the byte that carries the value, every bit the part's data sheet marks don't-care is sent
// as 0, a value every sheet accepts (a read's fourth byte is the reply and is not looked at).
void ExpectDontCaresSentAsZero(const TPattern& p, const std::string& tpl, int sentBytes) {
    const TInstruction bytes = TemplateBytes(tpl, 0xFF);
    const int valueAt = TemplateValuePosition(tpl);
    for (int byte = 0; byte < sentBytes; ++byte) {
        if (byte == valueAt) continue;
        const int shift = 24 - 8 * byte;
        const auto known = static_cast<std::uint8_t>((p.FixedMask | p.AddressMask | p.InputMask) >> shift);
        EXPECT_EQ(bytes[static_cast<std::size_t>(byte)] & ~known & 0xFF, 0)
            << tpl << ": byte " << byte + 1 << " sends 1 in a don't-care bit";
    }
}

struct TSlot {
    const char* What;
    const TFuseOptions* Fuse;
    TFuseKind Kind;
    bool Write;
    bool Read;
};

std::vector<TSlot> UsedSlots(const TDeviceOptions& o) {
    const auto has = [&](std::uint32_t bit) { return (o.Features & bit) != 0; };
    return {
        {"low", o.LowFuses.get(), fkLow, has(dfWriteLowFuse), has(dfReadLowFuse)},
        {"lock", o.LockBits.get(), fkLock, has(dfWriteLockBits), has(dfReadLockBits)},
        {"extended", o.ExtFuses.get(), fkExt, has(dfExtendedFuse), has(dfExtendedFuse)},
        {"high", o.HighFuses.get(), fkHigh, has(dfHighFuse), has(dfHighFuse)},
    };
}

// Every bit the write sends: the instruction is the part's write of that byte, the value travels in
// its data bits, and (on the device's own part, or for any lock write) every letter lands on a bit
// the part writes and has.
void CheckWrite(const TSlot& slot, const TChipDescription& part, bool ownPart) {
    const std::vector<TPattern> patterns = InstructionsFor(part);
    const TFuseOptions& f = *slot.Fuse;
    for (const char level : {'0', '1'}) {
        const std::uint8_t value = LayoutValue(f.WriteLayout, level);
        SCOPED_TRACE(testing::Message()
                     << slot.What << " write " << f.WriteTemplate << " value " << std::hex << int{value});
        const std::optional<TDecoded> d = Decode(patterns, TemplateBytes(f.WriteTemplate, value), 4);
        ASSERT_TRUE(d.has_value()) << "unknown instruction";
        EXPECT_EQ(d->Pattern->Instruction, slot.Kind == fkLock ? inWriteLock : inWriteFuse);
        EXPECT_EQ(d->Pattern->Fuse, slot.Kind);
        EXPECT_EQ(d->Data & d->DataMask, value & d->DataMask);
        ExpectDontCaresSentAsZero(*d->Pattern, f.WriteTemplate, 4);
        if (!ownPart && slot.Kind != fkLock) continue;
        const std::uint8_t written = ownPart ? d->DataMask & FuseOf(part, slot.Kind).Bits : d->DataMask;
        for (std::size_t bit = 0; bit < 8; ++bit)
            if (FindFuseInfo(f.WriteLayout[bit])) {
                EXPECT_TRUE(written & BitOf(bit)) << f.WriteLayout[bit] << " is not written";
            }
    }
}

// The read is the part's read of that byte; on the device's own part every letter of the read
// layout sits where the part sends that bit.
void CheckRead(const TSlot& slot, const TChipDescription& part, bool ownPart) {
    const std::vector<TPattern> patterns = InstructionsFor(part);
    const TFuseOptions& f = *slot.Fuse;
    SCOPED_TRACE(testing::Message() << slot.What << " read " << f.ReadTemplate << " " << f.ReadLayout);
    const std::optional<TDecoded> d = Decode(patterns, TemplateBytes(f.ReadTemplate, 0xFF), 3);
    ASSERT_TRUE(d.has_value()) << "unknown instruction";
    const TPattern& p = *d->Pattern;
    const bool lockWithFuses = (p.Lock1Output | p.Lock2Output) != 0;
    if (slot.Kind == fkLock && lockWithFuses) {
        EXPECT_EQ(p.Instruction, inReadFuse);
    } else {
        EXPECT_EQ(p.Instruction, slot.Kind == fkLock ? inReadLock : inReadFuse);
        EXPECT_EQ(p.Fuse, slot.Kind);
    }
    EXPECT_EQ(TemplateValuePosition(f.ReadTemplate), 3);
    ExpectDontCaresSentAsZero(p, f.ReadTemplate, 3);
    if (!ownPart) return;
    ASSERT_EQ(f.ReadLayout.size(), 8u);
    for (std::size_t bit = 0; bit < 8; ++bit) {
        const char letter = f.ReadLayout[bit];
        if (!FindFuseInfo(letter)) continue;
        std::uint8_t sent = p.OutputMask & FuseOf(part, p.Fuse).Bits;
        if (slot.Kind == fkLock && lockWithFuses)
            sent = letter == 'T' ? p.Lock1Output : letter == 'U' ? p.Lock2Output : 0;
        EXPECT_TRUE(sent & BitOf(bit)) << letter << " is not where the part sends it";
    }
}

} // namespace

TEST(DeviceTemplates, EveryTemplateDecodesOnThePartOfItsInstructionShape) {
    CreateDeviceList();
    int checked = 0;
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& device = DeviceList->GetItem(i);
        const TDeviceOptions* options = device.GetOptions(TCableRig::CableKind);
        if (!options) continue;
        const auto it = PartOfShape().find(device.Name);
        ASSERT_NE(it, PartOfShape().end()) << device.Name << " has no simulated part";
        const TChipDescription* part = FindChipDescription(it->second);
        ASSERT_NE(part, nullptr) << it->second;
        SCOPED_TRACE(device.Name + " on " + it->second);
        const bool ownPart = device.Name == it->second;
        for (const TSlot& slot : UsedSlots(*options)) {
            if (!slot.Write && !slot.Read) continue;
            ASSERT_NE(slot.Fuse, nullptr) << slot.What;
            if (slot.Write) CheckWrite(slot, *part, ownPart);
            if (slot.Read) CheckRead(slot, *part, ownPart);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 73);
}

// The families whose instruction bytes, layouts or calibration count the data sheets decided: every
// byte the device has written, read back and found on the chip, and the calibration bytes read.
TEST(DeviceTemplates, FusesLockBitsAndCalibrationRoundTripOnTheDataSheetParts) {
    const struct {
        const char* Part;
        std::optional<std::uint8_t> Low, Ext, High;
        std::uint8_t Lock;
        std::uint8_t LowOnChip; // where the part keeps the low fuse bits differently
    } cases[] = {
        {"AT90S2343", 0xBE, std::nullopt, std::nullopt, 0xFD, 0xDE},
        {"AT90S4433", 0xB4, std::nullopt, std::nullopt, 0xF9, 0xD4},
        {"ATtiny25", 0xE2, 0xFE, 0xD5, 0xFC, 0xE2},
        {"ATtiny261", 0xE1, 0xFE, 0xD7, 0xFE, 0xE1},
        {"ATmega325", 0xE2, 0xF9, 0x91, 0xEC, 0xE2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Part);
        TCableRig rig(*FindChipDescription(c.Part));
        const TChipDescription& part = rig.Chip.Description();
        rig.Driver->Open();
        if (c.Low) {
            EXPECT_NO_THROW(rig.Driver->ProgramFuses(*c.Low, false));
            EXPECT_EQ(rig.Chip.Fuse(fkLow), c.LowOnChip);
        }
        if (c.Ext) {
            EXPECT_NO_THROW(rig.Driver->ProgramFuses(*c.Ext, true));
            EXPECT_EQ(rig.Chip.Fuse(fkExt), *c.Ext);
            EXPECT_EQ(rig.Driver->ReadFuses(true), *c.Ext);
        }
        if (c.High) {
            EXPECT_NO_THROW(rig.Driver->ProgramHighFuses(*c.High));
            EXPECT_EQ(rig.Chip.Fuse(fkHigh), *c.High);
            EXPECT_EQ(rig.Driver->ReadHighFuses(), *c.High);
        }
        ASSERT_LE(rig.Device->CalibrationBytes, part.CalibrationCount);
        std::string expected;
        for (int i = 0; i < rig.Device->CalibrationBytes; ++i)
            expected += IntToHex(part.Calibration[i], 2);
        std::string text;
        rig.Driver->ReadCalibrationBytes(rig.Device->CalibrationBytes, text);
        EXPECT_EQ(text, expected);
        // Last, since a chip locked in mode 3 may hide its signature from every later command.
        EXPECT_NO_THROW(rig.Driver->ProgramLockBits(c.Lock));
        EXPECT_EQ(rig.Chip.Fuse(fkLock), c.Lock);
        for (const TSimViolation& v : rig.Chip.Violations())
            EXPECT_EQ(v.Reason, "busy");
    }
}
