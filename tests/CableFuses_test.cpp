#include "CableRig.h"

#include "model/CommandTemplate.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"
#include "programmer/SignatureCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t Ms = 1000000;
using TBytes = std::array<std::uint8_t, 4>;

// The instruction layer on a wire that records what is sent and answers from a script, so that
// template handling and read-back comparison are seen without a chip's own rules in between.
class TScriptedCable : public THalvex {
public:
    using TISPUpdate::ReadCommandTemplate;
    using TISPUpdate::SendCommandTemplate;

    void BeginOperation() override { ++Enables; }
    // The chip on this cable is always the selected device.
    std::string SignatureInMode() override { return Device->Signatures.front(); }
    std::uint8_t TransferByte(std::uint8_t value, bool) override {
        const std::size_t position = Sent.size() % 4;
        Sent.push_back(value);
        return position == 3 && UnlockedLock && ReadsLock() ? 0xFF : Replies[position];
    }
    bool ReadsLock() const {
        const TDeviceOptions* options = Device->GetOptions(ProgrammerKind());
        if (!options || !options->LockBits) return false;
        const TInstruction lock = TemplateBytes(options->LockBits->ReadTemplate, 0xFF);
        return std::equal(lock.begin(), lock.begin() + 3, Sent.end() - 4);
    }
    TBytes LastInstruction() const {
        return {Sent[Sent.size() - 4], Sent[Sent.size() - 3], Sent[Sent.size() - 2], Sent[Sent.size() - 1]};
    }

    int Enables = 0;
    std::vector<std::uint8_t> Sent;
    TBytes Replies = {0x11, 0x22, 0x33, 0x44};
    // The lock read answers unprogrammed lock bits, whatever the other replies.
    bool UnlockedLock = false;
};

std::unique_ptr<TScriptedCable> ScriptedCable(TCableRig& rig) {
    auto cable = std::make_unique<TScriptedCable>();
    cable->SetHardwareName("HALVEX");
    cable->SetSettings(&rig.Settings);
    cable->SetDevice(rig.Device);
    return cable;
}

// The operation's last instruction of its own, before the three signature reads that close it.
TBytes LastReceived(const TSimChip& chip) {
    return chip.Log()[chip.Log().size() - 4].Bytes;
}

} // namespace

// ---- templates ----

TEST(CableTemplates, PairsBecomeBytesAndTheValueGoesWhereTheQuestionMarksAre) {
    const struct {
        const char* Template;
        std::uint8_t Value;
        bool Read;
        TBytes Sent;
        std::uint8_t Result; // of a read: the reply at the "??" position
    } cases[] = {
        {"ACA0XX??", 0xE1, false, {0xAC, 0xA0, 0x00, 0xE1}, 0},
        {"AC??XXXX", 0x5A, false, {0xAC, 0x5A, 0x00, 0x00}, 0},
        {"acA0xx??", 0x12, false, {0xAC, 0xA0, 0x00, 0x12}, 0},
        {"ACE0Xx??", 0x3C, false, {0xAC, 0xE0, 0x00, 0x3C}, 0},
        {"5000XX??", 0, true, {0x50, 0x00, 0x00, 0xFF}, 0x44},
        {"58XXXX??", 0, true, {0x58, 0x00, 0x00, 0xFF}, 0x44},
        {"5000xx??", 0, true, {0x50, 0x00, 0x00, 0xFF}, 0x44},
        {"58??XXXX", 0, true, {0x58, 0xFF, 0x00, 0x00}, 0x22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Template);
        TCableRig rig("ATmega128");
        auto cable = ScriptedCable(rig);
        const std::uint64_t start = rig.Now();
        if (c.Read) {
            EXPECT_EQ(cable->ReadCommandTemplate(c.Template), c.Result);
            EXPECT_EQ(rig.Now(), start); // no delay after a read
        } else {
            cable->SendCommandTemplate(c.Template, c.Value);
            // The fuse write delay: the flash delay of the options, in plain milliseconds.
            EXPECT_EQ(rig.Now() - start, rig.Device->GetOptions(0x02)->Timings.FlashDelay * Ms);
        }
        EXPECT_EQ(cable->Sent.size(), 4u);
        EXPECT_EQ(cable->LastInstruction(), c.Sent);
        // The enable belongs to the operation around the instruction.
        EXPECT_EQ(cable->Enables, 0);
    }
}

TEST(CableTemplates, ReadBackIgnoresTheBitsTheReadLayoutLeavesOut) {
    // ATtiny13's high fuse reads back as "xxxjkhgD": only bits 4..0 come from the fuse.
    const struct {
        std::uint8_t Written;
        std::uint8_t Reply;
        bool Fails;
    } cases[] = {{0xFF, 0x1F, false}, {0xFF, 0xFF, false}, {0x1F, 0xFF, false},
                 {0xFF, 0x0F, true},  {0xE5, 0x05, false}, {0xE5, 0x15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.Written} << " read " << int{c.Reply});
        TCableRig rig("ATtiny13");
        auto cable = ScriptedCable(rig);
        cable->Replies[3] = c.Reply;
        if (c.Fails)
            EXPECT_THROW(cable->ProgramHighFuses(c.Written), EVerifyError);
        else
            EXPECT_NO_THROW(cable->ProgramHighFuses(c.Written));
        EXPECT_EQ(rig.Host.Log.back(), "bt=" + ByteToBinStr(c.Written) + " fs=" + ByteToBinStr(c.Reply));
    }
}

TEST(CableTemplates, ATmega162ExtendedFuseIsComparedWhereItIsWritten) {
    // "111dihg1" read back as "xxxdihgx": M161C and BODLEVEL2..0 in bits 4..1, the rest ignored.
    const struct {
        std::uint8_t Written;
        std::uint8_t Reply;
        bool Fails;
    } cases[] = {{0xFF, 0xFF, false}, {0xF1, 0xF1, false}, {0xFF, 0x1E, false},
                 {0xF1, 0xF3, true},  {0xEF, 0xFF, true},  {0xFD, 0xFF, true}};
    for (const char* name : {"ATmega162", "MIRVELM162"})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << name << " " << std::hex << int{c.Written} << " read " << int{c.Reply});
            TCableRig rig("ATmega128");
            auto cable = ScriptedCable(rig);
            cable->SetDevice(DeviceList->FindByName(name, TCableRig::CableKind));
            cable->Replies[3] = c.Reply;
            cable->UnlockedLock = true;
            if (c.Fails)
                EXPECT_THROW(cable->ProgramFuses(c.Written, true), EVerifyError);
            else
                EXPECT_NO_THROW(cable->ProgramFuses(c.Written, true));
        }
}

// ---- fuses and lock bits on the simulated chip ----

TEST(CableFuses, ProgramReadBackAndReport) {
    enum TKind { Low, Ext, High, Lock };
    const struct {
        const char* Device;
        TKind Kind;
        std::uint8_t Value;
        TBytes Instruction; // the write the chip received, once
        int Reads;          // read-back instructions after it
        const char* Log;    // nullptr: nothing logged
        const char* Error;  // nullptr: none
        std::uint8_t ChipFuse;
    } cases[] = {
        {"ATmega128", Low, 0xE4, {0xAC, 0xA0, 0x00, 0xE4}, 1, "bt=11100100 fs=11100100", nullptr, 0xE4},
        // ATmega163 refuses a value with its fixed bits wrong: three reads find the old fuse.
        {"ATmega163",
         Low,
         0xE1,
         {0xAC, 0xA0, 0x00, 0xE1},
         3,
         "bt=11100001 fs=11110010",
         "Low Fuse: Verification Failed",
         0xF2},
        {"ATmega163", Low, 0xF4, {0xAC, 0xA0, 0x00, 0xF4}, 1, "bt=11110100 fs=11110100", nullptr, 0xF4},
        // Read back in another layout ("xxKxQxSR"): only Q, S and R are compared.
        {"ATmega103", Low, 0xB4, {0xAC, 0xB4, 0x00, 0x00}, 1, "bt=10110100 fs=11010100", nullptr, 0xD4},
        {"ATmega128", Ext, 0xFF, {0xAC, 0xA4, 0x00, 0xFF}, 1, "bt=11111111 fs=11111111", nullptr, 0xFF},
        {"ATmega128", Ext, 0xFC, {0xAC, 0xA4, 0x00, 0xFC}, 1, "bt=11111100 fs=11111100", nullptr, 0xFC},
        // Bits the part does not have read back as 1.
        {"ATmega128",
         Ext,
         0xF0,
         {0xAC, 0xA4, 0x00, 0xF0},
         3,
         "bt=11110000 fs=11111100",
         "Extended Fuse: Verification Failed",
         0xFC},
        {"ATmega2560", Ext, 0xFD, {0xAC, 0xA4, 0x00, 0xFD}, 1, "bt=11111101 fs=11111101", nullptr, 0xFD},
        {"ATmega2560",
         Ext,
         0x05,
         {0xAC, 0xA4, 0x00, 0x05},
         3,
         "bt=00000101 fs=11111101",
         "Extended Fuse: Verification Failed",
         0xFD},
        {"ATmega128", High, 0x89, {0xAC, 0xA8, 0x00, 0x89}, 1, "bt=10001001 fs=10001001", nullptr, 0x89},
        {"ATmega8", High, 0xC9, {0xAC, 0xA8, 0x00, 0xC9}, 1, "bt=11001001 fs=11001001", nullptr, 0xC9},
        {"ATtiny26", High, 0xE4, {0xAC, 0xA8, 0x00, 0xE4}, 1, "bt=11100100 fs=11100100", nullptr, 0xE4},
        {"ATmega163", High, 0xFA, {0xAC, 0xA8, 0x00, 0xFA}, 1, "bt=11111010 fs=11111010", nullptr, 0xFA},
        // Outside the read layout ("xxxjkhgD") a difference does not count.
        {"ATtiny13", High, 0x1F, {0xAC, 0xA8, 0x00, 0x1F}, 1, "bt=00011111 fs=11111111", nullptr, 0xFF},
        {"ATmega128", Lock, 0xFC, {0xAC, 0xE0, 0x00, 0xFC}, 1, nullptr, nullptr, 0xFC},
        {"ATtiny26", Lock, 0xFC, {0xAC, 0xE0, 0x00, 0xFC}, 1, nullptr, nullptr, 0xFC},
        // The mega lock byte's two top bits are fixed at 1: the write is refused.
        {"ATmega8", Lock, 0x3C, {0xAC, 0xE0, 0x00, 0x3C}, 3, nullptr, "Lock Bits: Verification Failed", 0xFF},
        // A part that cannot read its lock bits is not asked; one that hides its signature this far
        // locked is asked twice.
        {"AT90S1200", Lock, 0xF9, {0xAC, 0xF9, 0x00, 0x00}, 0, nullptr, nullptr, 0xF9},
        {"ATtiny12", Lock, 0xF9, {0xAC, 0xF9, 0x00, 0x00}, 2, nullptr, nullptr, 0xF9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Device << " kind " << c.Kind << " value " << std::hex << int{c.Value});
        TCableRig rig(*FindChipDescription(c.Device));
        rig.Driver->Open();
        const TDeviceOptions& options = *rig.Device->GetOptions(TCableRig::CableKind);
        const TFuseOptions* fuses[] = {options.LowFuses.get(), options.ExtFuses.get(),
                                       options.HighFuses.get(), options.LockBits.get()};
        const auto write = [&] {
            switch (c.Kind) {
            case Low:
                rig.Driver->ProgramFuses(c.Value, false);
                break;
            case Ext:
                rig.Driver->ProgramFuses(c.Value, true);
                break;
            case High:
                rig.Driver->ProgramHighFuses(c.Value);
                break;
            case Lock:
                rig.Driver->ProgramLockBits(c.Value);
                break;
            }
        };
        if (c.Error) {
            try {
                write();
                ADD_FAILURE() << "no exception";
            } catch (const EVerifyError& e) {
                EXPECT_EQ(e.Message, c.Error);
            }
        } else {
            EXPECT_NO_THROW(write());
        }
        // Once written, then read back; the write is never repeated.
        const TBytes readBack = TemplateBytes(fuses[c.Kind]->ReadTemplate, 0xFF);
        int writes = 0, reads = 0;
        for (const TSimInstruction& i : rig.Chip.Log()) {
            writes += i.Bytes == c.Instruction;
            reads += i.Bytes == readBack;
        }
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(reads, c.Reads);
        if (c.Log) {
            EXPECT_EQ(rig.Host.Log, std::vector<std::string>{c.Log});
        } else {
            EXPECT_TRUE(rig.Host.Log.empty());
        }
        const TFuseKind kinds[] = {fkLow, fkExt, fkHigh, fkLock};
        EXPECT_EQ(rig.Chip.Fuse(kinds[c.Kind]), c.ChipFuse);
    }
}

namespace {

// The value of a layout with every letter at `level`, the fixed bits as the layout gives them.
std::uint8_t LayoutValue(const std::string& layout, char level) {
    std::string bits = layout;
    for (char& c : bits)
        if (FindFuseInfo(c)) c = level;
    return static_cast<std::uint8_t>(std::stoi(bits, nullptr, 2));
}

// A simulated part whose data sheet gives the device's lock-bit write the same shape.
const char* LockWriteLike(const std::string& device) {
    const struct {
        const char* Part;
        std::vector<const char*> Devices;
    } groups[] = {
        // "1010 1100 1111 1211 xxxx xxxx xxxx xxxx"
        {"AT90S1200",
         {"AT90S1200", "ATtiny12", "ATtiny15", "ATtiny22", "AT90S2323", "AT90S2343", "AT90S2333", "AT90S4433",
          "AT90S8535", "ATmega103"}},
        // "1010 1100 111x x21x xxxx xxxx xxxx xxxx"
        {"AT90S2313", {"AT90S2313", "AT90S4414", "AT90S8515", "MIRVEL8515"}},
        // "1010 1100 111x xxxx xxxx xxxx 1111 11ii"
        {"ATtiny26", {"ATtiny26"}},
        // "$AC $E0 $00 data byte in"
        {"ATmega2560", {"ATmega640", "ATmega1280", "ATmega1281", "ATmega2560", "ATmega2561"}},
        {"ATtiny25", {"ATtiny24", "ATtiny44", "ATtiny84", "ATtiny25", "ATtiny45", "ATtiny85"}},
        {"ATtiny261", {"ATtiny261", "ATtiny461", "ATtiny861"}},
        {"ATmega325",
         {"ATmega325", "ATmega3250", "ATmega645", "ATmega6450", "ATmega48", "ATmega88", "ATmega168",
          "ATmega328", "ATmega329", "ATmega3290", "ATmega649", "ATmega6490", "ATmega164p", "ATmega324p",
          "ATmega644p", "ATmega324pa", "ATmega644", "ATmega1284p", "ATmega169"}},
    };
    for (const auto& g : groups)
        for (const char* d : g.Devices)
            if (device == d) return g.Part;
    // "1010 1100 111x xxxx xxxx xxxx 11ii iiii", the bit-form tables of the other families.
    return "ATmega8";
}

} // namespace

// Every lock template of the table, with every lock bit programmed and with none: the four bytes
// must be the data sheet's lock write, every lock bit landing on an input bit of it.
TEST(CableFuses, EveryLockTemplateSendsTheDataSheetsLockWrite) {
    CreateDeviceList();
    int checked = 0;
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& device = DeviceList->GetItem(i);
        const TDeviceOptions* options = device.GetOptions(TCableRig::CableKind);
        if (!options || !options->LockBits) continue;
        const TLockBits& lock = *options->LockBits;
        const char* part = LockWriteLike(device.Name);
        SCOPED_TRACE(device.Name + " like " + part + " " + lock.WriteTemplate + " " + lock.WriteLayout);
        const std::vector<TPattern> patterns = InstructionsFor(*FindChipDescription(part));
        for (const char level : {'0', '1'}) {
            const std::uint8_t value = LayoutValue(lock.WriteLayout, level);
            const std::optional<TDecoded> d = Decode(patterns, TemplateBytes(lock.WriteTemplate, value), 4);
            ASSERT_TRUE(d.has_value()) << "unknown instruction for " << std::hex << int{value};
            EXPECT_EQ(d->Pattern->Instruction, inWriteLock);
            EXPECT_EQ(d->Data & d->DataMask, value & d->DataMask);
            for (std::size_t bit = 0; bit < 8; ++bit)
                if (FindFuseInfo(lock.WriteLayout[bit])) {
                    EXPECT_TRUE(d->DataMask & (0x80 >> bit)) << lock.WriteLayout[bit] << " is no input bit";
                }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 73);
}

// One device per layout family: the low fuse and the lock bits written, read back letter by letter
// and found on the chip. ATtiny12 is still busy after the table's 5 ms and is read again.
TEST(CableFuses, LowFuseAndLockBitsRoundTripPerLayoutFamily) {
    const struct {
        const char* Device;
        std::optional<std::uint8_t> Low;
        std::uint8_t Lock;
    } cases[] = {
        {"AT90S2313", std::nullopt, 0xF9}, {"ATtiny12", 0x56, 0xFB},  {"ATtiny26", 0xE4, 0xFC},
        {"ATtiny13", 0x7A, 0xFE},          {"ATmega8", 0xE4, 0xEE},   {"ATmega16", 0xE4, 0xEC},
        {"ATmega103", 0xB4, 0xF9},         {"ATmega161", 0xF5, 0xF3}, {"ATmega163", 0xF4, 0xF3},
        {"ATmega2560", 0xE2, 0xEF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        TCableRig rig(*FindChipDescription(c.Device));
        rig.Driver->Open();
        if (c.Low) {
            EXPECT_NO_THROW(rig.Driver->ProgramFuses(*c.Low, false));
            const TFuseOptions& low = *rig.Device->GetOptions(TCableRig::CableKind)->LowFuses;
            const std::string written = ByteToBinStr(*c.Low);
            const std::string onChip = ByteToBinStr(rig.Chip.Fuse(fkLow));
            for (const char letter : low.ReadLayout)
                if (FindFuseInfo(letter) && LayoutPosition(low.WriteLayout, letter) >= 0) {
                    EXPECT_EQ(LayoutBit(onChip, low.ReadLayout, letter),
                              LayoutBit(written, low.WriteLayout, letter))
                        << letter;
                }
        }
        EXPECT_NO_THROW(rig.Driver->ProgramLockBits(c.Lock));
        EXPECT_EQ(rig.Chip.Fuse(fkLock), c.Lock);
        for (const TSimViolation& v : rig.Chip.Violations())
            EXPECT_EQ(v.Reason, "busy") << c.Device;
    }
    TCableRig tiny12("ATtiny12");
    tiny12.Driver->Open();
    tiny12.Driver->ProgramFuses(0x56, false);
    EXPECT_EQ(tiny12.Host.Log, std::vector<std::string>{"bt=01010110 fs=01010110"});
    // The read-back after the write's delay finds the part done; the signature is read once before the
    // write and once after the read-back.
    const std::vector<TSimInstruction>& log = tiny12.Chip.Log();
    const auto count = [&](const TBytes& bytes) {
        return std::count_if(log.begin(), log.end(),
                             [&](const TSimInstruction& i) { return i.Bytes == bytes; });
    };
    EXPECT_EQ(count(TBytes{0x50, 0x00, 0x00, 0xFF}), 1);
    EXPECT_EQ(count(TBytes{0x30, 0x00, 0x00, 0xFF}), 2);
}

// A part that takes the write but keeps its old byte: three reads, one write, and the error. A part
// that cannot read its lock bits finds it only where mode 3 hides its signature.
TEST(CableFuses, AChipThatKeepsItsOldByteFailsTheVerification) {
    const struct {
        const char* Device;
        TFuseKind Kept;
        std::uint8_t Value;
        const char* Error; // nullptr: nothing tells
        bool ReadBack;
    } cases[] = {
        {"ATtiny26", fkLock, 0xFC, "Lock Bits: Verification Failed", true},
        {"ATmega128", fkLock, 0xC0, "Lock Bits: Verification Failed", true},
        {"ATmega103", fkLock, 0xF9, "Lock Bits: Verification Failed", true},
        {"ATmega8", fkLow, 0xE4, "Low Fuse: Verification Failed", true},
        {"ATmega161", fkLow, 0xF5, "Low Fuse: Verification Failed", true},
        {"AT90S2313", fkLock, 0xF9, "Lock Bits: Verification Failed", false},
        {"AT90S2313", fkLock, 0xFD, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        TCableRig rig(*FindChipDescription(c.Device));
        rig.Chip.KeepFuse(c.Kept);
        rig.Driver->Open();
        const TDeviceOptions& options = *rig.Device->GetOptions(TCableRig::CableKind);
        const TFuseOptions& fuse = c.Kept == fkLock ? *options.LockBits : *options.LowFuses;
        const auto program = [&] {
            if (c.Kept == fkLock)
                rig.Driver->ProgramLockBits(c.Value);
            else
                rig.Driver->ProgramFuses(c.Value, false);
        };
        if (c.Error) {
            try {
                program();
                ADD_FAILURE() << "no exception";
            } catch (const EVerifyError& e) {
                EXPECT_EQ(e.Message, c.Error);
            }
        } else {
            EXPECT_NO_THROW(program());
        }
        const TBytes write = TemplateBytes(fuse.WriteTemplate, c.Value);
        const TBytes read = TemplateBytes(fuse.ReadTemplate, 0xFF);
        int writes = 0;
        std::vector<std::uint64_t> reads;
        for (const TSimInstruction& i : rig.Chip.Log()) {
            writes += i.Bytes == write;
            if (i.Bytes == read) reads.push_back(i.TimeNs);
        }
        EXPECT_EQ(writes, 1);
        ASSERT_EQ(reads.size(), c.ReadBack ? 3u : 0u);
        // Each further read waits the write delay again.
        for (std::size_t i = 1; i < reads.size(); ++i)
            EXPECT_GE(reads[i] - reads[i - 1], std::uint64_t{options.Timings.FlashDelay} * Ms);
    }
}

// Lock bits only go from 1 to 0. A lock write alone in its command does not know the lock mode before
// it writes; where its read-back shows a lock bit still programmed that FFh would clear, boot lock bits
// among them, the error says that only an erase clears it: by the lock mode where that is higher than
// the one written, by the boot lock bits where only they stay. The write goes out once, and the lock
// byte is as it was.
TEST(CableFuses, ALoneLockWriteThatCannotClearALockBitSaysWhichAndTheErase) {
    const std::string kept = ": its lock bits cannot be cleared until the chip is erased";
    const std::string boot =
        "the chip's boot lock bits are programmed: they cannot be cleared until the chip is erased";
    const auto expectRefused = [](const char* part, std::uint8_t locked, const std::string& message) {
        SCOPED_TRACE(testing::Message() << part << " locked with " << std::hex << int{locked});
        TCableRig rig(*FindChipDescription(part));
        rig.Driver->Open();
        rig.Driver->ProgramLockBits(locked);
        const std::uint8_t before = rig.Chip.Fuse(fkLock);
        const std::size_t from = rig.Chip.Log().size();
        try {
            rig.Driver->ProgramLockBits(0xFF);
            ADD_FAILURE() << "no exception";
        } catch (const EChipFailure& e) {
            EXPECT_EQ(e.Message, message);
            EXPECT_EQ(e.Hint, "Erase the chip first: the erase clears the lock bits");
        }
        const TBytes write =
            TemplateBytes(rig.Device->GetOptions(TCableRig::CableKind)->LockBits->WriteTemplate, 0xFF);
        const auto log = rig.LogFrom(from);
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(), [&](const TSimInstruction& i) { return i.Bytes == write; }),
            1);
        EXPECT_EQ(rig.Chip.Fuse(fkLock), before);
    };
    for (const char* part : {"ATmega8", "ATtiny13", "ATmega128", "ATmega161"}) {
        expectRefused(part, 0xFE, "the chip is in lock mode 2" + kept);
        expectRefused(part, 0xFC, "the chip is in lock mode 3" + kept);
    }
    for (const char* part : {"ATmega8", "ATmega128", "ATmega161"}) {
        for (const std::uint8_t locked : {0xFB, 0xEF, 0xC3})
            expectRefused(part, locked, boot);
        // Lock bit 1 with boot lock bits is lock mode 2; lock bit 2 alone is no lock mode.
        expectRefused(part, 0xF2, "the chip is in lock mode 2" + kept);
        expectRefused(part, 0xFD,
                      "the chip's lock bits are programmed: they cannot be cleared until the chip is "
                      "erased");
    }
}

// A chip holding lock bit 2 alone, as another programmer can leave it: lock bit 1 written over it takes
// the chip to lock mode 3, where these parts hide their signature. The lock read back tells it, so the
// chip is expected to answer as a locked one, and the write ends in the lock mode and the erase, not in
// a chip that stopped answering.
TEST(CableFuses, LockBit1OverLockBit2AloneNamesLockMode3AndTheErase) {
    for (const char* part : {"AT90S2343", "AT90S4433", "ATtiny12", "ATtiny22"}) {
        SCOPED_TRACE(part);
        TCableRig rig(*FindChipDescription(part));
        rig.Driver->Open();
        const std::uint8_t mode2 = LockModeValue(rig.Dev(), 2), mode3 = LockModeValue(rig.Dev(), 3);
        rig.Driver->ProgramLockBits(static_cast<std::uint8_t>(mode3 | ~mode2));
        try {
            rig.Driver->ProgramLockBits(mode2);
            ADD_FAILURE() << "no exception";
        } catch (const EChipFailure& e) {
            EXPECT_EQ(e.Message,
                      "the chip is in lock mode 3: its lock bits cannot be cleared until the chip is "
                      "erased");
            EXPECT_EQ(e.Hint, "Erase the chip first: the erase clears the lock bits");
        }
        EXPECT_EQ(rig.Chip.Fuse(fkLock) & 0x06, 0);
        EXPECT_EQ(Violations(rig.Chip), "");
    }
}

// A part that cannot read its lock bits: a value that programs none of them would leave a locked chip
// locked, with nothing to tell it. It is refused before anything is sent, except where an erase in the
// same command left the chip unlocked, as the value asks.
TEST(CableFuses, ALockWriteThatProgramsNoLockBitIsRefusedWhereTheLockIsUnknown) {
    for (const char* part : {"AT90S1200", "AT90S2313"}) {
        SCOPED_TRACE(part);
        TCableRig rig(*FindChipDescription(part));
        rig.Driver->Open();
        rig.Driver->ProgramLockBits(0xFD);
        ASSERT_EQ(rig.Chip.Fuse(fkLock) & 0x06, 0x04);
        const TBytes write =
            TemplateBytes(rig.Device->GetOptions(TCableRig::CableKind)->LockBits->WriteTemplate, 0xFF);
        const auto writes = [&](std::size_t from) {
            const auto log = rig.LogFrom(from);
            return std::count_if(log.begin(), log.end(),
                                 [&](const TSimInstruction& i) { return i.Bytes == write; });
        };
        std::size_t from = rig.Chip.Log().size();
        try {
            rig.Driver->ProgramLockBits(0xFF);
            ADD_FAILURE() << "no exception";
        } catch (const EChipFailure& e) {
            EXPECT_EQ(e.Message, "no lock bit was programmed: the value programs none, and only a chip erase "
                                 "clears lock bits; nothing was written");
            EXPECT_EQ(e.Hint, "Erase the chip first: the erase clears the lock bits");
        }
        EXPECT_EQ(writes(from), 0);
        EXPECT_EQ(rig.Chip.Fuse(fkLock) & 0x06, 0x04);

        rig.Driver->BeginCommand();
        rig.Driver->ChipErase();
        from = rig.Chip.Log().size();
        EXPECT_NO_THROW(rig.Driver->ProgramLockBits(0xFF));
        rig.Driver->EndCommand();
        EXPECT_EQ(writes(from), 1);
        EXPECT_EQ(rig.Chip.Fuse(fkLock) & 0x06, 0x06);
        EXPECT_TRUE(rig.Chip.Violations().empty());
    }
}

TEST(CableFuses, ReadsUseTheReadTemplates) {
    TCableRig rig(*FindChipDescription("ATmega128"));
    rig.Driver->Open();
    EXPECT_EQ(rig.Driver->ReadFuses(false), 0xE1);
    EXPECT_EQ(LastReceived(rig.Chip), (TBytes{0x50, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(rig.Driver->ReadFuses(true), 0xFD);
    EXPECT_EQ(LastReceived(rig.Chip), (TBytes{0x50, 0x08, 0x00, 0xFF}));
    EXPECT_EQ(rig.Driver->ReadHighFuses(), 0x99);
    EXPECT_EQ(LastReceived(rig.Chip), (TBytes{0x58, 0x08, 0x00, 0xFF}));
    rig.Driver->ProgramLockBits(0xFC);
    EXPECT_EQ(rig.Driver->ReadLockBits(), 0xFC);
    EXPECT_EQ(LastReceived(rig.Chip), (TBytes{0x58, 0x00, 0x00, 0xFF}));
}

TEST(CableFuses, DeviceWithoutTheFuseByteIsReportedNotCrashed) {
    TCableRig rig("AT90S1200");
    rig.Driver->Open();
    try {
        rig.Driver->ProgramHighFuses(0xFF);
        ADD_FAILURE() << "no exception";
    } catch (const EISPException& e) {
        EXPECT_EQ(e.Source, "HALVEX");
    }
    rig.Driver->SetDevice(nullptr);
    EXPECT_THROW(rig.Driver->ReadFuses(false), EISPException);
}

// ---- signature and calibration ----

TEST(CableIdentity, SignatureAndCalibrationBytes) {
    TCableRig rig("ATmega128");
    rig.Driver->Open();
    std::string signature;
    rig.Driver->ReadSignature(signature);
    EXPECT_EQ(signature, "1E9702");
    EXPECT_EQ(rig.Driver->ReadCalibrationByte(), 0xA5);
    EXPECT_EQ(LastReceived(rig.Chip), (TBytes{0x38, 0x00, 0x00, 0xFF}));

    const struct {
        int Count;
        const char* Text;
    } cases[] = {{0, ""}, {1, "A5"}, {2, "A5A9"}, {4, "A5A9AEB2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        auto cable = ScriptedCable(rig);
        std::string text = "old";
        cable->ReadCalibrationBytes(c.Count, text);
        // One enable for all: another between two bytes would hide a chip reset there.
        EXPECT_EQ(cable->Enables, 1);
        std::string onChip = "old";
        rig.Driver->ReadCalibrationBytes(c.Count, onChip);
        EXPECT_EQ(onChip, c.Text);
    }
    std::string name = "x";
    rig.Driver->GetFirmwareName(name);
    EXPECT_EQ(name, "");
}

// ---- setup dialog ----

TEST(CableSetup, OkStoresTheEntriesAndReopens) {
    TCableRig rig("ATmega128");
    rig.Driver->LoadSettings();
    rig.Driver->Open();
    rig.Host.Ok = true;
    TSetupValues entries;
    entries.PortIndex = 0;
    entries.SpeedIndex = 5;
    entries.ResetDelay = 120;
    entries.SkipBlankEEPROM = true;
    entries.FlashTime = 7;
    entries.EEPROMTime = 9;
    rig.Host.Entries = entries;
    rig.Trace.Writes.clear();
    rig.Driver->ShowOptions();

    ASSERT_TRUE(rig.Host.Shown);
    const TSetupValues& shown = *rig.Host.Shown;
    EXPECT_EQ(shown.Ports, std::vector<std::string>{"LPT1"});
    EXPECT_EQ(shown.PortIndex, 0);
    EXPECT_EQ(shown.SpeedIndex, 3);
    EXPECT_EQ(shown.ResetDelay, 50u);
    EXPECT_FALSE(shown.SkipBlankEEPROM);
    EXPECT_EQ(shown.FlashTime, 0u); // the stored overrides, not the device's defaults
    EXPECT_EQ(shown.EEPROMTime, 0u);
    // The device's delays, which the dialog shows for an override of 0.
    EXPECT_EQ(shown.DefaultFlashTime, static_cast<std::uint32_t>(rig.Dev().DefaultFlashDelay));
    EXPECT_EQ(shown.DefaultEEPROMTime, static_cast<std::uint32_t>(rig.Dev().DefaultEEPROMDelay));
    EXPECT_NE(shown.DefaultFlashTime, 0u);

    EXPECT_EQ(SpeedIndex, 5);
    EXPECT_EQ(ResetDelay, 120);
    EXPECT_TRUE(rig.Driver->SkipBlankEEPROM);
    EXPECT_EQ(rig.Driver->FlashTimeOverride, 7);
    EXPECT_EQ(rig.Driver->EEPROMTimeOverride, 9);
    EXPECT_EQ(rig.Settings.ReadInteger("HALVEX", "SCKSLOWDOWN", -1), 5);
    EXPECT_EQ(rig.Settings.ReadInteger("HALVEX", "RESETDELAY", -1), 120);
    EXPECT_EQ(rig.Settings.ReadInteger("HALVEX", "FLASHTIME", -1), 7);
    EXPECT_EQ(rig.Settings.ReadInteger("HALVEX", "EEPROMTIME", -1), 9);
    // Reopened at the new speed, with the new reset delay between the reset steps.
    EXPECT_NE(rig.Trace.Active(), 0);
    EXPECT_EQ(rig.Driver->BitDelayCount, 10);
    // RESET writes: close, all pins low, pins 2..10 high, then the reset steps low and high.
    const std::vector<TPinWrite> reset = rig.Trace.WritesOf(9);
    ASSERT_GE(reset.size(), 5u);
    EXPECT_FALSE(reset[3].Level);
    EXPECT_EQ(reset[4].TimeNs - reset[3].TimeNs, 120 * Ms + TSimPort::PortAccessNs);
}

TEST(CableSetup, PlainOkKeepsTheOverridesAndNoSelectionKeepsThePort) {
    TCableRig rig("ATmega128");
    rig.Settings.WriteValue("HALVEX", "BASEPORT", 0, 1);
    rig.Driver->LoadSettings();
    rig.Driver->Open();
    rig.Host.Ok = true;
    rig.Driver->ShowOptions();
    EXPECT_EQ(rig.Driver->FlashTimeOverride, 0);
    EXPECT_EQ(rig.Driver->EEPROMTimeOverride, 0);
    EXPECT_EQ(rig.Settings.ReadInteger("HALVEX", "FLASHTIME", -1), 0);

    TSetupValues nothingSelected = *rig.Host.Shown;
    nothingSelected.PortIndex = -1;
    nothingSelected.SpeedIndex = -1;
    rig.Host.Entries = nothingSelected;
    rig.Driver->ShowOptions();
    EXPECT_EQ(rig.Driver->PortIndex, 0);
    EXPECT_EQ(SpeedIndex, 3);
    EXPECT_EQ(rig.Settings.ReadInteger("HALVEX", "BASEPORT", -1), 0);
    EXPECT_NE(rig.Trace.Active(), 0);
}

TEST(CableSetup, CancelChangesNothing) {
    TCableRig rig("ATmega128");
    rig.Driver->LoadSettings();
    rig.Driver->Open();
    TSetupValues entries;
    entries.SpeedIndex = 7;
    entries.ResetDelay = 999;
    entries.FlashTime = 5;
    rig.Host.Entries = entries;
    rig.Host.Ok = false;
    const std::size_t stored = rig.Settings.Entries().size();
    rig.Trace.Writes.clear();
    try {
        rig.Driver->ShowOptions();
        ADD_FAILURE() << "no exception";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message, "Cancelled");
    }
    EXPECT_EQ(SpeedIndex, 3);
    EXPECT_EQ(ResetDelay, 50);
    EXPECT_EQ(rig.Driver->FlashTimeOverride, 0);
    EXPECT_EQ(rig.Settings.Entries().size(), stored);
    EXPECT_NE(rig.Trace.Active(), 0);
    EXPECT_TRUE(rig.Trace.Writes.empty());
}
