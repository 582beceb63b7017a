// A polled byte write: it ends when the byte reads back, never on a value the part reads while still
// busy, and a byte that never reads back ends the write there with what may have caused it.

#include "CableRig.h"
#include "MessageOf.h"

#include "model/PartFacts.h"
#include "programmer/SignatureCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t Ms = 1000000;

// The values a write of `memory` cannot be polled for on `device`: its no-poll set, FFh, which most
// parts read while busy, and what its EEPROM reads while a byte is under way.
std::vector<std::uint8_t> Unpollable(const TDevice& device, TPartMemory memory) {
    std::vector<std::uint8_t> values;
    const TDeviceOptions& o = *device.GetOptions(TCableRig::CableKind);
    for (int v = 0; v < 256; ++v) {
        const auto value = static_cast<std::uint8_t>(v);
        if (value == 0xFF || o.NoPollValues.test(value) ||
            (memory == pmEEPROM && EEPROMReadsWhileBusy(device, value)))
            values.push_back(value);
    }
    return values;
}

class UnpollableValues : public testing::TestWithParam<const char*> {};

// Each value polling cannot see, then a byte it can, into an unlocked chip at the part's own delays:
// the wait after the first is long enough for the second to be taken.
TEST_P(UnpollableValues, EachFollowedByAPolledByteLandExactly) {
    TOpenCableRig rig(GetParam());
    const std::vector<std::uint8_t> values = Unpollable(rig.Dev(), pmEEPROM);

    THexList eeprom = rig.EEPROMBuffer();
    std::uint8_t pollable = 0x55;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // FFh is written only over a byte that is not FFh already.
        rig.Chip.Eeprom()[2 * i] = 0x00;
        eeprom.SetValue(static_cast<std::uint32_t>(2 * i), values[i]);
        eeprom.SetValue(static_cast<std::uint32_t>(2 * i + 1), pollable++);
    }
    rig.Driver->ProgramEEPROM(eeprom);
    for (std::uint32_t a = 0; a < eeprom.Size(); ++a)
        ASSERT_EQ(rig.Chip.Eeprom()[a], eeprom.GetValue(a)) << a;

    if (!rig.Dev().HasFeature(TCableRig::CableKind, dfFlashPaged)) {
        THexList flash = rig.FlashBuffer();
        std::uint32_t a = 0;
        // An erased byte is never written, so FFh is left out.
        for (const std::uint8_t v : Unpollable(rig.Dev(), pmFlash)) {
            if (v == 0xFF) continue;
            flash.SetValue(a++, v);
            flash.SetValue(a++, pollable++);
        }
        rig.Driver->ProgramFlash(flash);
        for (std::uint32_t b = 0; b < flash.Size(); ++b)
            ASSERT_EQ(rig.Chip.Flash()[b], flash.GetValue(b)) << b;
    }
    EXPECT_EQ(Violations(rig.Chip), "");
}

std::vector<const char*> PollingParts() {
    std::vector<const char*> parts;
    CreateDeviceList();
    for (const TChipDescription& chip : ChipDescriptions()) {
        const TDevice* device = DeviceList->FindByName(chip.Name, TCableRig::CableKind);
        if (device && device->HasFeature(TCableRig::CableKind, dfDataPolling))
            parts.push_back(chip.Name.data());
    }
    return parts;
}

INSTANTIATE_TEST_SUITE_P(Parts, UnpollableValues, testing::ValuesIn(PollingParts()));

// On the older AT90S parts and the ATtiny22 an EEPROM byte under way reads 00h, then FFh: runs of 00h,
// and each of those values before a byte polling can see, land exactly over an erased chip and over
// one that holds 55h, at the part's own delays, and no instruction meets the part busy.
TEST(CablePolling, EEPROMRunsOfTheValuesABusyByteReadsLandExactly) {
    const std::vector<std::uint8_t> image = {0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x34, 0x00, 0x00,
                                             0x56, 0xFF, 0x78, 0x00, 0xFF, 0x00, 0x9A, 0xFF, 0xFF,
                                             0x00, 0xBC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDE};
    for (const char* part : {"AT90S2343", "AT90S4433", "ATtiny22"}) {
        for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x55}}) {
            SCOPED_TRACE(testing::Message() << part << " over " << int{fill});
            TOpenCableRig rig(part);
            ASSERT_TRUE(EEPROMReadsWhileBusy(rig.Dev(), rig.Chip.Description().EepromPoll.P1));
            ASSERT_TRUE(EEPROMReadsWhileBusy(rig.Dev(), rig.Chip.Description().EepromPoll.P2));
            std::fill(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().end(), fill);
            THexList eeprom = rig.EEPROMBuffer();
            // The image again at the end, so that the last bytes written are 00h runs too.
            for (std::size_t a = 0; a < image.size(); ++a) {
                eeprom.SetValue(static_cast<std::uint32_t>(a), image[a]);
                eeprom.SetValue(static_cast<std::uint32_t>(eeprom.Size() - image.size() + a), image[a]);
            }
            rig.Driver->ProgramEEPROM(eeprom);
            for (std::uint32_t a = 0; a < eeprom.Size(); ++a)
                ASSERT_EQ(rig.Chip.Eeprom()[a], eeprom.GetValue(a)) << a;
            EXPECT_EQ(Violations(rig.Chip), "");
        }
    }
}

// A byte that never reads back ends the write at its address, once the part's longest write is over,
// with the causes that fit: a lock the part cannot read, flash not erased. A delay set short in Setup is
// not one: no wait is shorter than the part's write. The bytes after it are never sent.
TEST(CablePolling, AByteThatNeverReadsBackEndsTheWriteThere) {
    const struct {
        const char* Name;
        const char* Part;
        bool Flash;
        std::uint8_t FlashOverride, EEPROMOverride;
        std::vector<std::uint8_t> OnChip, Image; // from address 0
        bool FlipFirst;                          // the chip's first byte reads back inverted
        const char* Message;
        const char* Hint;
    } cases[] = {
        // clang-format off
        {"flash not erased, lock read", "AT90S2343", true, 0, 0, {0xFF, 0x00}, {0x12, 0x34}, false,
         "the chip did not take the flash byte at 0001h: it may not be erased; erase it first",
         "Erase the chip first: programming only clears flash bits"},
        {"flash not erased, no lock read", "AT90S2313", true, 0, 0, {0x00}, {0x12}, false,
         "the chip did not take the flash byte at 0000h: it may be locked or not erased; erase it first",
         "Erase the chip first: the erase clears the lock bits"},
        {"flash delay set short, flash not erased", "AT90S2313", true, 1, 0, {0xFF, 0x00}, {0x7F, 0x12}, false,
         "the chip did not take the flash byte at 0001h: it may be locked or not erased; erase it first",
         "Erase the chip first: the erase clears the lock bits"},
        {"EEPROM cell that does not keep the byte", "ATmega8", false, 0, 0, {}, {0x55, 0x56}, true,
         "the chip did not take the EEPROM byte at 0000h",
         "Check the target's power and connections and the speed in the setup screen, then run the command "
         "again"},
        {"EEPROM delay set short, cell that does not keep the byte", "AT90S2313", false, 0, 1, {}, {0x55, 0x56},
         true, "the chip did not take the EEPROM byte at 0000h: it may be locked; erase it first",
         "Erase the chip first: the erase clears the lock bits"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenCableRig rig(c.Part);
        std::vector<std::uint8_t>& memory = c.Flash ? rig.Chip.Flash() : rig.Chip.Eeprom();
        std::copy(c.OnChip.begin(), c.OnChip.end(), memory.begin());
        const std::vector<std::uint8_t> before = memory;
        if (c.FlipFirst) rig.Chip.FlipOnRead(c.Flash ? smFlash : smEeprom, 0, 0x01);
        rig.Driver->FlashTimeOverride = c.FlashOverride;
        rig.Driver->EEPROMTimeOverride = c.EEPROMOverride;
        THexList image = c.Flash ? rig.FlashBuffer() : rig.EEPROMBuffer();
        for (std::size_t a = 0; a < c.Image.size(); ++a)
            image.SetValue(static_cast<std::uint32_t>(a), c.Image[a]);
        image.SetValue(image.Size() - 1, 0x42);

        const std::uint64_t start = rig.Now();
        try {
            c.Flash ? rig.Driver->ProgramFlash(image) : rig.Driver->ProgramEEPROM(image);
            ADD_FAILURE() << "no exception";
        } catch (const EChipFailure& e) {
            EXPECT_EQ(e.Message, c.Message);
            EXPECT_EQ(e.Hint, c.Hint);
        }
        // The part's longest write, not the image's worth of polls.
        EXPECT_LT(rig.Now() - start, 200 * Ms);
        EXPECT_EQ(memory.back(), before.back());
    }
}

// A chip still busy with the byte when the polls end answers no signature; it is given the part's
// longest write once more, and then answers. A chip slower than its sheet has taken the byte by then,
// and the write goes on; one that has not did not take it, and is not called gone.
TEST(CablePolling, AChipSlowerThanItsSheetIsAskedForTheByteOnceMore) {
    TChipDescription slow = *FindChipDescription("AT90S2313");
    slow.EepromWriteUs = 15000;
    {
        TCableRig rig(slow);
        rig.Driver->Open();
        THexList eeprom = rig.EEPROMBuffer();
        eeprom.SetValue(0, 0x55);
        eeprom.SetValue(1, 0x56);
        rig.Driver->ProgramEEPROM(eeprom);
        EXPECT_EQ(rig.Chip.Eeprom()[0], 0x55);
        EXPECT_EQ(rig.Chip.Eeprom()[1], 0x56);
    }
    TCableRig rig(slow);
    rig.Chip.FlipOnRead(smEeprom, 0, 0x01);
    rig.Driver->Open();
    THexList eeprom = rig.EEPROMBuffer();
    eeprom.SetValue(0, 0x55);
    eeprom.SetValue(1, 0x56);
    EXPECT_EQ(MessageOf([&] { rig.Driver->ProgramEEPROM(eeprom); }),
              "the chip did not take the EEPROM byte at 0000h: it may be locked; erase it first");
    EXPECT_EQ(rig.Chip.Eeprom()[1], 0xFF);
}

// The polls last the part's longest write whatever the delay setting: an EEPROM write of 9 ms on the
// ATmega8 and of 20 ms on the ATtiny12 is polled to its end with a delay of 1 ms set in Setup.
TEST(CablePolling, ThePollsOutlastTheDelaySetting) {
    for (const char* part : {"ATmega8", "ATtiny12"}) {
        SCOPED_TRACE(part);
        TOpenCableRig rig(part);
        ASSERT_GT(SheetWaits(rig.Dev()).EEPROMUs, 1000u);
        rig.Driver->EEPROMTimeOverride = 1;
        THexList eeprom = rig.EEPROMBuffer();
        for (std::uint32_t a = 0; a < 8; ++a)
            eeprom.SetValue(a, static_cast<std::uint8_t>(0x50 + a));
        rig.Driver->ProgramEEPROM(eeprom);
        for (std::uint32_t a = 0; a < eeprom.Size(); ++a)
            ASSERT_EQ(rig.Chip.Eeprom()[a], eeprom.GetValue(a)) << a;
        EXPECT_EQ(Violations(rig.Chip), "");
    }
}

} // namespace
