// Every byte written is proven before the next: polled where polling can see its write end, else read
// once after its wait. A locked chip, or one slower than its sheet, never takes less than a write that
// completes says; a chip found slower than its sheet is waited for through the rest of the write; and a
// byte that did not read back in time is compared only once the chip has answered after it.

#include "CableRig.h"
#include "MessageOf.h"

#include "programmer/SignatureCheck.h"
#include "sim/SimFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const NoException = "<no exception>";
const char* const StoppedAnswering =
    "the chip stopped answering during the write; it may hold part of the data";

using TByteAt = std::function<std::uint8_t(std::uint32_t a)>;

struct TImage {
    const char* Name;
    TByteAt Byte;
};

// Values polling cannot see on one part or another (7Fh and 80h; 00h on the EEPROM of the older AT90S
// parts; every value on the AT90S1200) in runs, alone, and among values it can.
const TImage Images[] = {
    {"runs of 7Fh and 80h", [](std::uint32_t a) -> std::uint8_t { return a / 4 % 2 ? 0x80 : 0x7F; }},
    {"00h", [](std::uint32_t) -> std::uint8_t { return 0x00; }},
    {"mixed",
     [](std::uint32_t a) {
         constexpr std::uint8_t values[] = {0x80, 0x12, 0x00, 0x7F, 0x3C, 0x80, 0x55, 0x00};
         return values[a % 8];
     }},
};
const TImage BlankImage = {"FFh", [](std::uint32_t) -> std::uint8_t { return 0xFF; }};

// `count` bytes of `image` from `first` on; FFh elsewhere.
THexList Fill(std::uint32_t size, const TByteAt& image, std::uint32_t first, std::uint32_t count) {
    THexList buffer = TCableRig::Sized(size);
    for (std::uint32_t a = first; a < first + count && a < size; ++a)
        buffer.SetValue(a, image(a));
    return buffer;
}

std::vector<std::uint8_t>& Memory(TCableRig& rig, bool flash) {
    return flash ? rig.Chip.Flash() : rig.Chip.Eeprom();
}

// The write of `image` to flash or EEPROM; its error, or NoException.
std::string Write(TCableRig& rig, bool flash, THexList& image) {
    return MessageOf([&] { flash ? rig.Driver->ProgramFlash(image) : rig.Driver->ProgramEEPROM(image); });
}

// The address the untaken-byte error names, or -1 for any other message.
long UntakenAddress(const std::string& message, bool flash) {
    const std::string head =
        std::string("the chip did not take the ") + (flash ? "flash" : "EEPROM") + " byte at ";
    if (message.rfind(head, 0) != 0) return -1;
    return std::stol(message.substr(head.size(), 4), nullptr, 16);
}

class LockedChipWrites : public testing::TestWithParam<const char*> {};

// Locked in lock mode 2 or 3, a chip takes no image: every write ends in an error, and the chip is as it
// was. Parts that read their lock bits or hide their signature refuse before writing; the AT90S1200 and
// AT90S2313 in lock mode 2 find the lock at the first byte written, which does not read back.
TEST_P(LockedChipWrites, NoneCompletesUnlessTheChipHoldsTheImage) {
    const std::string part = GetParam();
    const bool findsAtFirstByte = part == "AT90S1200" || part == "AT90S2313";
    for (const int mode : {2, 3}) {
        for (const bool flash : {true, false}) {
            std::vector<TImage> images(std::begin(Images), std::end(Images));
            if (!flash) images.push_back(BlankImage);
            for (const TImage& image : images) {
                SCOPED_TRACE(testing::Message() << part << " in lock mode " << mode << ", "
                                                << (flash ? "flash " : "EEPROM ") << image.Name);
                TCableRig rig(part.c_str());
                rig.Driver->Open();
                rig.Driver->ProgramLockBits(LockModeValue(rig.Dev(), mode));
                std::fill(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().end(), 0x55);
                const std::vector<std::uint8_t> before = Memory(rig, flash);
                // Flash from 0010h on, so that the erased bytes before it, which are not written, show
                // where the first write is; the EEPROM whole, FFh over 55h written too.
                const std::uint32_t first = flash ? 0x10 : 0;
                const std::uint32_t size =
                    flash ? rig.Chip.Description().FlashSize : rig.Chip.Description().EepromSize;
                THexList buffer = Fill(size, image.Byte, first, flash ? 64 : size);

                const std::string message = Write(rig, flash, buffer);
                EXPECT_NE(message, NoException);
                EXPECT_EQ(Memory(rig, flash), before);
                if (mode == 2 && findsAtFirstByte)
                    EXPECT_EQ(message, std::string("the chip did not take the ") +
                                           (flash ? "flash" : "EEPROM") + " byte at " +
                                           (flash ? "0010h: it may be locked or not erased"
                                                  : "0000h: it may be locked") +
                                           "; erase it first");
                else
                    EXPECT_EQ(message, "the chip is in lock mode " + std::to_string(mode) +
                                           ": its flash and EEPROM cannot be programmed until the chip is "
                                           "erased; nothing was written");
                EXPECT_EQ(Violations(rig.Chip), "");
            }
        }
    }
}

std::vector<const char*> SimulatedParts() {
    std::vector<const char*> parts;
    for (const TChipDescription& chip : ChipDescriptions())
        parts.push_back(chip.Name.data());
    return parts;
}

INSTANTIATE_TEST_SUITE_P(Parts, LockedChipWrites, testing::ValuesIn(SimulatedParts()));

// The part's flash or EEPROM busy time `factor` times what its sheet gives.
TChipDescription Slower(const char* part, bool flash, double factor) {
    TChipDescription slow = *FindChipDescription(part);
    std::uint32_t& us = flash ? slow.FlashWriteUs : slow.EepromWriteUs;
    us = static_cast<std::uint32_t>(us * factor);
    return slow;
}

bool WritesMemory(const TInstructionBytes& b) {
    return b[0] == 0x40 || b[0] == 0x48 || b[0] == 0x4C || b[0] == 0xC0;
}

// Whether a byte of the write logged from `from` on was taken only at a second look, which reads the
// signature between two writes, and the write went on after it.
bool WentOnAfterASecondLook(const TCableRig& rig, std::size_t from) {
    bool written = false, looked = false;
    for (const TSimInstruction& i : rig.LogFrom(from)) {
        if (WritesMemory(i.Bytes)) {
            if (looked) return true;
            written = true;
        } else if (written && i.Bytes[0] == 0x30) {
            looked = true;
        }
    }
    return false;
}

// A chip slower than its sheet: no write completes with a byte missing. Where a byte is taken only at
// the second look, the rest of the write waits as long and lands; a byte polling cannot see, read while
// the chip is still busy with it, can read as written, and the next byte then meets the chip busy, is
// dropped and ends the write at its address. A chip that answers no signature after the extra wait is
// called gone.
TEST(SlowChip, NoWriteCompletesWithAByteMissing) {
    for (const char* part : {"AT90S2313", "AT90S4433", "ATmega8", "ATmega163"}) {
        for (const bool flash : {true, false}) {
            for (const double factor : {1.2, 2.0, 2.5, 3.0}) {
                for (const TImage& image : Images) {
                    SCOPED_TRACE(testing::Message() << part << (flash ? " flash " : " EEPROM ") << factor
                                                    << " times the sheet, " << image.Name);
                    TOpenCableRig rig(Slower(part, flash, factor));
                    std::fill(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().end(), 0x55);
                    const std::uint32_t size =
                        flash ? rig.Chip.Description().FlashSize : rig.Chip.Description().EepromSize;
                    // A byte polling sees first, which shows a chip slower than the polls at once.
                    THexList buffer = Fill(size, image.Byte, 0, 256);
                    buffer.SetValue(0, 0x5A);
                    const std::size_t from = rig.Chip.Log().size();

                    const std::string message = Write(rig, flash, buffer);
                    const std::vector<std::uint8_t>& memory = Memory(rig, flash);
                    const long untaken = UntakenAddress(message, flash);
                    if (message == NoException || WentOnAfterASecondLook(rig, from)) {
                        EXPECT_EQ(message, NoException);
                        for (std::uint32_t a = 0; a < size; ++a)
                            ASSERT_EQ(memory[a], buffer.GetValue(a)) << a;
                    } else if (untaken >= 0) {
                        EXPECT_NE(memory[untaken], buffer.GetValue(untaken));
                    } else {
                        EXPECT_EQ(message, StoppedAnswering);
                    }
                }
            }
        }
    }
}

// A chip whose EEPROM write takes 1 to 2.5 times its sheet, in steps of 0.5 %, so that the write's end
// falls anywhere among the polls, the signature read after them (about 1.4 times the sheet here), the
// extra wait and the read of the byte: a byte the chip holds is never called untaken.
TEST(SlowChip, NoErrorNamesAByteTheChipHoldsUntaken) {
    for (const char* part : {"AT90S2313", "AT90S4433", "ATmega8", "ATmega163"}) {
        for (int step = 0; step <= 300; ++step) {
            const double factor = 1.0 + step * 0.005;
            SCOPED_TRACE(testing::Message() << part << ", " << factor << " times the sheet");
            TOpenCableRig rig(Slower(part, false, factor));
            // The blank bytes after the image are left alone, not read.
            rig.Driver->SkipBlankEEPROM = true;
            THexList buffer = TCableRig::Sized(rig.Chip.Description().EepromSize);
            for (std::uint32_t a = 0; a < 4; ++a)
                buffer.SetValue(a, static_cast<std::uint8_t>(0x51 + a));
            const std::string message = Write(rig, false, buffer);
            const long untaken = UntakenAddress(message, false);
            if (untaken >= 0) {
                EXPECT_NE(rig.Chip.Eeprom()[untaken], buffer.GetValue(untaken)) << message;
            } else if (message != NoException) {
                EXPECT_EQ(message, StoppedAnswering);
            }
        }
    }
}

// Between the signature read after the extra wait and the read of the byte, the chip loses its power
// or is swapped for another: the byte read is no answer of the chip written, and the write ends in the
// chip that stopped answering, not in a byte it did not take.
TEST(SlowChip, AChipLostAfterTheSecondSignatureReadStoppedAnswering) {
    const TChipDescription slow = Slower("AT90S2313", false, 2.0);
    THexList buffer = TCableRig::Sized(slow.EepromSize);
    buffer.SetValue(0, 0x5A);
    // Where the second signature read after the byte's write ends, from a write that completes.
    std::size_t secondRead = 0;
    {
        TOpenCableRig rig(slow);
        const std::size_t from = rig.Chip.Log().size();
        ASSERT_EQ(Write(rig, false, buffer), NoException);
        int signatureReads = 0;
        bool written = false;
        for (std::size_t i = from; i < rig.Chip.Log().size() && !secondRead; ++i) {
            const TInstructionBytes& b = rig.Chip.Log()[i].Bytes;
            written = written || WritesMemory(b);
            if (written && b[0] == 0x30 && ++signatureReads == 6) secondRead = i - from;
        }
        ASSERT_NE(secondRead, 0u);
        EXPECT_EQ(rig.Chip.Log()[from + secondRead + 1].Bytes[0], 0xA0);
    }
    for (const TSimFault fault : {sfPowerCut, sfSwap}) {
        SCOPED_TRACE(fault == sfPowerCut ? "power cut" : "swap");
        TOpenCableRig rig(slow);
        TSimChip other(slow, rig.ClockScope.Virtual);
        TSimFaults faults(rig.Cable, rig.Chip);
        rig.Sim.Attach(&faults);
        faults.Arm(fault, secondRead + 1, 0, &other);
        EXPECT_EQ(Write(rig, false, buffer), StoppedAnswering);
        EXPECT_TRUE(faults.Struck());
        rig.Sim.Attach(&rig.Cable);
    }
}

} // namespace
