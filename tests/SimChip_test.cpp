#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Drives the cable as a parallel port does: each pin change is one register write, and each
// write costs a microsecond of virtual time.
class TBench {
public:
    explicit TBench(const char* part) : Chip(*FindChipDescription(part), Clock), Cable(&Chip) {
        Cable.OutputsChanged(Pins);
    }

    void Set(int pin, bool level) {
        Pins = level ? Pins | (1u << pin) : Pins & ~(1u << pin);
        Clock.Advance(1000);
        Cable.OutputsChanged(Pins);
    }
    bool Get(int pin) { return (Cable.InputLevels() >> pin) & 1; }
    void SckPulse() {
        Set(TSimCable::kSck, true);
        Set(TSimCable::kSck, false);
    }
    std::uint8_t Transfer(std::uint8_t value) {
        std::uint8_t r = 0;
        for (int bit = 7; bit >= 0; --bit) {
            Set(TSimCable::kMosi, (value >> bit) & 1);
            Set(TSimCable::kSck, true);
            r = static_cast<std::uint8_t>(r << 1 | Get(TSimCable::kMiso));
            Set(TSimCable::kSck, false);
        }
        return r;
    }
    TInstructionBytes Send(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
        return {Transfer(b0), Transfer(b1), Transfer(b2), Transfer(b3)};
    }
    std::uint8_t Read(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3 = 0) {
        return Send(b0, b1, b2, b3)[3];
    }
    // Buffers on, SCK low, a RESET pulse; the target is left in reset.
    void ResetPulse() {
        Set(TSimCable::kEnable1, false);
        Set(TSimCable::kEnable2, false);
        Set(TSimCable::kSck, false);
        Set(TSimCable::kReset, true);
        Clock.SleepMs(1);
        Set(TSimCable::kReset, false);
        Clock.SleepMs(1);
    }
    bool Enable() { return Send(0xAC, 0x53, 0x00, 0x00)[2] == 0x53; }
    void EnterProgramming() {
        ResetPulse();
        Send(0xAC, 0x53, 0x00, 0x00);
        ASSERT_TRUE(Chip.ProgrammingMode());
    }
    void WaitUs(std::uint32_t us) { Clock.Advance(std::uint64_t{us} * 1000); }
    // A chip erase and its wait, then the RESET pulse and enable on the parts whose erase ends so.
    void Erase() {
        Send(0xAC, 0x80, 0x00, 0x00);
        WaitUs(Chip.Description().EraseUs);
        if (Chip.Description().EraseEndsWithResetPulse) EnterProgramming();
    }
    std::string LastViolation() const {
        return Chip.Violations().empty() ? "" : Chip.Violations().back().Reason;
    }

    TVirtualClock Clock;
    TSimChip Chip;
    TSimCable Cable;
    std::uint32_t Pins = 0;
};

} // namespace

TEST(SimChipDescriptions, FoundByNameIgnoringCaseAndConsistent) {
    ASSERT_NE(FindChipDescription("atMEGA128"), nullptr);
    EXPECT_EQ(FindChipDescription("atMEGA128")->Name, "ATmega128");
    EXPECT_EQ(FindChipDescription("ATmega128x"), nullptr);
    for (const TChipDescription& d : ChipDescriptions()) {
        SCOPED_TRACE(std::string(d.Name));
        EXPECT_EQ(d.Signature[0], 0x1E);
        EXPECT_EQ(d.FlashSize & (d.FlashSize - 1), 0u);
        EXPECT_EQ(d.EepromSize & (d.EepromSize - 1), 0u);
        if (d.FlashPageSize != 0) {
            EXPECT_EQ(d.FlashSize % d.FlashPageSize, 0u);
        }
        EXPECT_LE(d.CalibrationCount, 4);
    }
}

TEST(SimChip, EnableIsAnsweredOnlyWhileInResetAndEchoes53) {
    TBench b("ATmega128");
    b.Set(TSimCable::kReset, true);
    EXPECT_EQ(b.Send(0xAC, 0x53, 0x00, 0x00), (TInstructionBytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(b.Chip.ProgrammingMode());

    b.ResetPulse();
    EXPECT_EQ(b.Send(0xAC, 0x53, 0x12, 0x34), (TInstructionBytes{0x00, 0xAC, 0x53, 0x12}));
    EXPECT_TRUE(b.Chip.ProgrammingMode());
    // Already in programming mode: answered again at once.
    EXPECT_TRUE(b.Enable());

    // Releasing RESET lets the part run and ends programming mode.
    b.Set(TSimCable::kReset, true);
    EXPECT_FALSE(b.Chip.ProgrammingMode());
}

TEST(SimChip, PartWithoutEchoEntersProgrammingModeSilently) {
    TBench b("AT90S1200");
    b.ResetPulse();
    EXPECT_EQ(b.Send(0xAC, 0x53, 0x00, 0x00), (TInstructionBytes{0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(b.Chip.ProgrammingMode());
    EXPECT_EQ(b.Read(0x30, 0x00, 0x01), 0x90);
}

TEST(SimChip, EnableAnsweredFromTheNthAttempt) {
    for (int n : {1, 2, 34}) {
        SCOPED_TRACE(n);
        TBench b("ATmega8");
        b.Chip.AnswerEnableFrom(n);
        b.ResetPulse();
        for (int i = 1; i < n; ++i) {
            EXPECT_FALSE(b.Enable());
            EXPECT_FALSE(b.Chip.ProgrammingMode());
        }
        EXPECT_TRUE(b.Enable());
        EXPECT_TRUE(b.Chip.ProgrammingMode());
    }
    TBench never("ATmega8");
    never.Chip.AnswerEnableFrom(TSimChip::kNever);
    never.ResetPulse();
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(never.Enable());
    EXPECT_FALSE(never.Chip.ProgrammingMode());
}

TEST(SimChip, OlderPartResynchronisesBySckPulses) {
    TBench b("AT90S2313");
    b.ResetPulse();
    b.SckPulse(); // one bit out of step
    int attempt = 1;
    while (!b.Enable() && attempt < 40) {
        b.SckPulse();
        ++attempt;
    }
    EXPECT_EQ(attempt, 32);
    EXPECT_TRUE(b.Chip.ProgrammingMode());
}

TEST(SimChip, MegaPartNeedsResetPulseAfterFailedEnable) {
    TBench b("ATmega128");
    b.ResetPulse();
    b.SckPulse();
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(b.Enable());
        b.SckPulse();
    }
    EXPECT_FALSE(b.Chip.ProgrammingMode());
    b.ResetPulse();
    EXPECT_TRUE(b.Enable());
}

TEST(SimCable, LoopBacksFollowTheirOutputsUnlessFaulty) {
    struct TCase {
        TLoopBack State;
        bool WhenHigh, WhenLow;
    };
    const TCase cases[] = {{lbConnected, true, false},
                           {lbOpen, true, true},
                           {lbStuckHigh, true, true},
                           {lbStuckLow, false, false}};
    for (bool withChip : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "chip " << withChip << " state " << c.State);
            TVirtualClock clock;
            TSimChip chip(*FindChipDescription("ATmega128"), clock);
            TSimCable cable(withChip ? &chip : nullptr);
            cable.SetLoopBack(1, c.State);
            cable.SetLoopBack(2, c.State);
            cable.OutputsChanged(1u << 3 | 1u << 2);
            const std::uint32_t high = cable.InputLevels();
            cable.OutputsChanged(0);
            const std::uint32_t low = cable.InputLevels();
            EXPECT_EQ((high >> 11) & 1, c.WhenHigh);
            EXPECT_EQ((low >> 11) & 1, c.WhenLow);
            EXPECT_EQ((high >> 12) & 1, c.WhenHigh);
            EXPECT_EQ((low >> 12) & 1, c.WhenLow);
            EXPECT_EQ(low & (1u << 13 | 1u << 15), 1u << 13 | 1u << 15);
        }
    }
    // The pairs are independent: pin 11 follows pin 3 only.
    TSimCable cable(nullptr);
    cable.SetLoopBack(2, lbOpen);
    cable.OutputsChanged(1u << 3);
    EXPECT_EQ(cable.InputLevels() & (1u << 11 | 1u << 12), 1u << 11 | 1u << 12);
    cable.OutputsChanged(1u << 2);
    EXPECT_EQ(cable.InputLevels() & (1u << 11 | 1u << 12), 1u << 12);
}

TEST(SimCable, MisoWithoutChipPowerOrBuffers) {
    TSimCable empty(nullptr);
    empty.OutputsChanged(0);
    EXPECT_TRUE((empty.InputLevels() >> TSimCable::kMiso) & 1);

    TBench b("ATmega128");
    b.Chip.SetPowered(false);
    b.ResetPulse();
    EXPECT_FALSE(b.Get(TSimCable::kMiso));
    EXPECT_FALSE(b.Enable());
    b.Chip.SetPowered(true);
    b.ResetPulse();
    EXPECT_TRUE(b.Enable());

    // Buffers off: the target runs and MISO floats high.
    b.Set(TSimCable::kEnable1, true);
    EXPECT_FALSE(b.Cable.Driving());
    EXPECT_FALSE(b.Chip.ProgrammingMode());
    EXPECT_TRUE(b.Get(TSimCable::kMiso));
    EXPECT_EQ(b.Send(0xAC, 0x53, 0x00, 0x00), (TInstructionBytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(SimChip, FlashByteWritesOnlyClearBitsUntilErased) {
    for (const char* part : {"AT90S2313", "ATtiny12"}) {
        SCOPED_TRACE(part);
        TBench b(part);
        const TChipDescription& d = b.Chip.Description();
        b.EnterProgramming();
        b.Send(0x48, 0x00, 0x03, 0x0F); // high byte of word 3
        b.WaitUs(d.FlashWriteUs);
        b.Send(0x48, 0x00, 0x03, 0xF0);
        b.WaitUs(d.FlashWriteUs);
        EXPECT_EQ(b.Read(0x28, 0x00, 0x03), 0x00);
        EXPECT_EQ(b.Read(0x20, 0x00, 0x03), 0xFF);
        EXPECT_EQ(b.Chip.Flash()[7], 0x00);

        b.Erase();
        EXPECT_EQ(b.Read(0x28, 0x00, 0x03), 0xFF);
        EXPECT_TRUE(b.Chip.Violations().empty());
    }
}

TEST(SimChip, EepromByteWriteErasesTheByteFirst) {
    TBench b("ATmega128");
    b.EnterProgramming();
    b.Send(0xC0, 0x0F, 0xFF, 0x0F);
    b.WaitUs(9000);
    b.Send(0xC0, 0x0F, 0xFF, 0xF0);
    b.WaitUs(9000);
    EXPECT_EQ(b.Read(0xA0, 0x0F, 0xFF), 0xF0);
    EXPECT_EQ(b.Chip.Eeprom()[0xFFF], 0xF0);
}

TEST(SimChip, ChipEraseClearsFlashEepromAndLockBits) {
    TBench b("ATmega128");
    b.Chip.Flash()[0x1FFFF] = 0x00;
    b.Chip.Eeprom()[3] = 0x00;
    b.EnterProgramming();
    b.Send(0xAC, 0xE0, 0x00, 0xFC);
    b.WaitUs(9000);
    EXPECT_EQ(b.Read(0x58, 0x00, 0x00), 0xFC);

    b.Send(0xAC, 0x80, 0x00, 0x00);
    EXPECT_TRUE(b.Chip.Busy());
    b.Read(0x20, 0x00, 0x00); // no data polling during erase
    EXPECT_EQ(b.LastViolation(), "busy");
    b.WaitUs(9000);
    EXPECT_EQ(b.Read(0x28, 0xFF, 0xFF), 0xFF);
    EXPECT_EQ(b.Read(0xA0, 0x00, 0x03), 0xFF);
    EXPECT_EQ(b.Read(0x58, 0x00, 0x00), 0xFF);
}

// The older parts end an erase only through a RESET pulse: until it comes they take nothing, not even
// an enable, which would otherwise echo as from a part still in programming mode.
TEST(SimChip, AnEraseThatEndsWithAResetPulseTakesNothingUntilThePulse) {
    for (const char* part : {"AT90S2313", "ATmega161"}) {
        SCOPED_TRACE(part);
        TBench b(part);
        b.Chip.Flash()[0] = 0x12;
        b.EnterProgramming();
        b.Send(0xAC, 0x80, 0x00, 0x00);
        b.WaitUs(b.Chip.Description().EraseUs);
        EXPECT_FALSE(b.Enable());
        EXPECT_EQ(b.Read(0x20, 0x00, 0x00), 0x00);
        EXPECT_EQ(b.LastViolation(), "no RESET pulse after the erase");
        b.EnterProgramming();
        EXPECT_EQ(b.Read(0x20, 0x00, 0x00), 0xFF);
    }
}

// EESAVE programmed, an erase leaves the EEPROM as it was; unprogrammed, it clears it.
TEST(SimChip, EESAVEKeepsTheEEPROMThroughAnErase) {
    const struct {
        const char* Part;
        TInstructionBytes Program; // EESAVE programmed, every other fuse bit as at the factory
    } cases[] = {
        {"ATtiny13", {0xAC, 0xA0, 0x00, 0x2A}},  {"ATmega8", {0xAC, 0xA8, 0x00, 0xD1}},
        {"ATmega103", {0xAC, 0xB7, 0x00, 0x00}}, {"ATtiny25", {0xAC, 0xA8, 0x00, 0xD7}},
        {"ATtiny26", {0xAC, 0xA8, 0x00, 0xF3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Part);
        TBench b(c.Part);
        b.Chip.Eeprom()[1] = 0x3C;
        b.EnterProgramming();
        b.Erase();
        EXPECT_EQ(b.Chip.Eeprom()[1], 0xFF);
        b.Chip.Eeprom()[1] = 0x3C;
        b.Send(c.Program[0], c.Program[1], c.Program[2], c.Program[3]);
        b.WaitUs(b.Chip.Description().FuseWriteUs);
        b.Erase();
        EXPECT_EQ(b.Chip.Eeprom()[1], 0x3C);
        EXPECT_EQ(b.LastViolation(), "");
    }
}

TEST(SimChip, PageLoadAndPageWrite) {
    TBench b("ATmega8");         // 64-byte pages
    b.Chip.Flash()[0x41] = 0x0F; // programmed earlier: the page write cannot set its bits
    b.EnterProgramming();
    for (std::uint8_t w = 0; w < 32; ++w) {
        b.Send(0x40, 0x00, w, static_cast<std::uint8_t>(2 * w));
        b.Send(0x48, 0x00, w, static_cast<std::uint8_t>(2 * w + 1));
    }
    EXPECT_EQ(b.Chip.Flash()[0x40], 0xFF); // nothing written before the page write
    b.Send(0x4C, 0x00, 0x20, 0x00);        // word 20h = byte 40h
    b.WaitUs(4500);
    for (std::uint32_t i = 0; i < 64; ++i) {
        const std::uint8_t expected = i == 1 ? (0x0F & 1) : static_cast<std::uint8_t>(i);
        EXPECT_EQ(b.Chip.Flash()[0x40 + i], expected) << i;
        EXPECT_EQ(b.Chip.Flash()[i], 0xFF) << i;
    }
    EXPECT_EQ(b.Read(0x28, 0x00, 0x21), 0x03);

    // The page buffer is empty again after a page write.
    b.Send(0x4C, 0x00, 0x40, 0x00);
    b.WaitUs(4500);
    EXPECT_EQ(b.Chip.Flash()[0x80], 0xFF);
    EXPECT_TRUE(b.Chip.Violations().empty());
}

TEST(SimChip, ExtendedAddressSelectsTheUpperFlashOnATmega2560) {
    TBench b("ATmega2560");
    b.EnterProgramming();
    b.Send(0x4D, 0x00, 0x01, 0x00);
    b.Send(0x40, 0x00, 0x00, 0x5A);
    b.Send(0x4C, 0x00, 0x00, 0x00);
    b.WaitUs(4500);
    EXPECT_EQ(b.Chip.Flash()[0x20000], 0x5A);
    EXPECT_EQ(b.Chip.Flash()[0], 0xFF);
    EXPECT_EQ(b.Read(0x20, 0x00, 0x00), 0x5A);
    b.Send(0x4D, 0x00, 0x00, 0x00);
    EXPECT_EQ(b.Read(0x20, 0x00, 0x00), 0xFF);
    EXPECT_TRUE(b.Chip.Violations().empty());

    // Its data sheet fixes the fourth byte of load-extended-address at 00h.
    b.Send(0x4D, 0x00, 0x01, 0xFF);
    EXPECT_EQ(b.LastViolation(), "unknown instruction");
    EXPECT_EQ(b.Read(0x20, 0x00, 0x00), 0xFF);

    // A 128 KB part has no such instruction.
    TBench m128("ATmega128");
    m128.EnterProgramming();
    m128.Send(0x4D, 0x00, 0x01, 0x00);
    EXPECT_EQ(m128.LastViolation(), "unknown instruction");
}

TEST(SimChip, DataPollingReadsDuringTheBusyWindow) {
    struct TCase {
        const char* Part;
        TSimMemory Memory;
        std::uint8_t P1, P2;
    };
    const TCase cases[] = {
        {"AT90S2313", smFlash, 0x7F, 0x7F},  {"AT90S2313", smEeprom, 0x80, 0x7F},
        {"AT90S1200", smFlash, 0xFF, 0xFF},  {"AT90S1200", smEeprom, 0x00, 0xFF},
        {"ATtiny12", smEeprom, 0xFF, 0xFF},  {"ATmega103", smEeprom, 0x80, 0x7F},
        {"ATmega128", smEeprom, 0xFF, 0xFF}, {"AT90S2343", smEeprom, 0x00, 0xFF},
        {"AT90S4433", smEeprom, 0x00, 0xFF}, {"AT90S2343", smFlash, 0xFF, 0xFF},
        {"ATtiny22", smFlash, 0xFF, 0xFF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " memory " << c.Memory);
        TBench b(c.Part);
        const TChipDescription& d = b.Chip.Description();
        const std::uint32_t window = c.Memory == smFlash ? d.FlashWriteUs : d.EepromWriteUs;
        const std::uint8_t write = c.Memory == smFlash ? 0x40 : 0xC0;
        const std::uint8_t read = c.Memory == smFlash ? 0x20 : 0xA0;
        b.EnterProgramming();
        const std::uint64_t start = b.Clock.NowNs();
        b.Send(write, 0x00, 0x02, 0x12);
        EXPECT_EQ(b.Read(read, 0x00, 0x02), c.P1);
        EXPECT_EQ(b.Read(read, 0x00, 0x01), 0xFF); // other addresses read normally
        b.Clock.Advance(start + window * 600 - b.Clock.NowNs());
        EXPECT_EQ(b.Read(read, 0x00, 0x02), c.P2);
        b.WaitUs(window / 2);
        EXPECT_EQ(b.Read(read, 0x00, 0x02), 0x12);
        EXPECT_TRUE(b.Chip.Violations().empty());
    }
}

TEST(SimChip, PagedFlashReadsFFhWithinThePageBeingWritten) {
    TBench b("ATmega8");
    b.Chip.Flash()[0x3F] = 0x55;
    b.EnterProgramming();
    b.Send(0x40, 0x00, 0x00, 0x11);
    b.Send(0x4C, 0x00, 0x20, 0x00);
    EXPECT_EQ(b.Read(0x20, 0x00, 0x1F, 0x00), 0xFF); // byte 3Eh, previous page
    EXPECT_EQ(b.Read(0x28, 0x00, 0x1F, 0x00), 0x55);
    b.Chip.Flash()[0x40] = 0x11;
    EXPECT_EQ(b.Read(0x20, 0x00, 0x20), 0xFF);
    b.WaitUs(4500);
    EXPECT_EQ(b.Read(0x20, 0x00, 0x20), 0x11);
    EXPECT_TRUE(b.Chip.Violations().empty());
}

TEST(SimChip, InstructionsWhileBusyAreLoggedAndDropped) {
    TBench b("AT90S2313");
    b.EnterProgramming();
    b.Send(0x40, 0x00, 0x00, 0x00);
    b.Send(0x40, 0x00, 0x01, 0x00);
    ASSERT_EQ(b.Chip.Violations().size(), 1u);
    EXPECT_EQ(b.Chip.Violations()[0].Bytes, (TInstructionBytes{0x40, 0x00, 0x01, 0x00}));
    EXPECT_EQ(b.Chip.Violations()[0].Reason, "busy");
    EXPECT_LE(b.Chip.Violations()[0].TimeNs, b.Clock.NowNs());
    EXPECT_GT(b.Chip.Violations()[0].TimeNs, b.Clock.NowNs() - 10000);
    EXPECT_EQ(b.Chip.Flash()[2], 0xFF);

    EXPECT_NE(b.Read(0x30, 0x00, 0x00), 0x1E); // dropped: no data
    EXPECT_EQ(b.Chip.Violations().size(), 2u);
    b.Send(0xAC, 0x53, 0x00, 0x00);
    EXPECT_EQ(b.Chip.Violations().size(), 3u);

    b.WaitUs(9000);
    b.Send(0x40, 0x00, 0x01, 0x00);
    EXPECT_EQ(b.Chip.Flash()[2], 0x00);
    EXPECT_EQ(b.Read(0x30, 0x00, 0x00), 0x00); // still busy: the echo with the new write
    b.WaitUs(9000);
    EXPECT_EQ(b.Read(0x30, 0x00, 0x00), 0x1E);
    EXPECT_EQ(b.Chip.Violations().size(), 4u);
}

TEST(SimChip, SignatureAndCalibrationBytesOfEveryPart) {
    for (const TChipDescription& d : ChipDescriptions()) {
        SCOPED_TRACE(std::string(d.Name));
        TBench b(std::string(d.Name).c_str());
        b.EnterProgramming();
        for (std::uint8_t i = 0; i < 3; ++i)
            EXPECT_EQ(b.Read(0x30, 0x00, i), d.Signature[i]);
        for (std::uint8_t i = 0; i < d.CalibrationCount; ++i)
            EXPECT_EQ(b.Read(0x38, 0x00, i), d.Calibration[i]);
        EXPECT_TRUE(b.Chip.Violations().empty());
    }
}

TEST(SimChip, SignatureAndCalibrationReadsPerFamily) {
    struct TCase {
        const char* Part;
        TInstructionBytes Bytes;
        int Expected; // -1: not an instruction of the part
    };
    const TCase cases[] = {
        {"ATmega128", {0x30, 0xFF, 0x02, 0xFF}, 0x02}, {"ATmega128", {0x38, 0x00, 0x03, 0xFF}, 0xB2},
        {"ATmega128", {0x38, 0xFF, 0x03, 0xFF}, -1},   {"ATtiny13", {0x30, 0x00, 0x00, 0xFF}, 0x1E},
        {"ATtiny13", {0x30, 0xFF, 0x00, 0xFF}, -1},    {"ATtiny13", {0x38, 0x00, 0x01, 0x00}, 0x49},
        {"ATtiny13", {0x38, 0xFF, 0x00, 0xFF}, -1},    {"ATtiny13", {0x38, 0x00, 0x02, 0x00}, -1},
        {"ATmega8", {0x38, 0x00, 0x02, 0xFF}, 0xA8},   {"ATmega8", {0x38, 0xFF, 0x02, 0xFF}, -1},
        {"ATmega16", {0x30, 0x00, 0x01, 0xFF}, 0x94},  {"ATmega16", {0x30, 0xFF, 0x01, 0xFF}, -1},
        {"ATmega16", {0x38, 0x00, 0x03, 0xFF}, 0xB3},  {"ATtiny12", {0x38, 0x00, 0x01, 0x00}, -1},
        {"ATtiny12", {0x30, 0x00, 0x04, 0x00}, -1},    {"ATtiny26", {0x38, 0xFF, 0x03, 0xFF}, 0xB4},
        {"AT90S2313", {0x38, 0x00, 0x00, 0x00}, -1},   {"ATmega2560", {0x38, 0x00, 0x00, 0xFF}, 0x9E},
        {"ATmega2560", {0x38, 0x00, 0x01, 0x00}, -1},  {"ATmega2560", {0x30, 0xFF, 0x02, 0xFF}, -1},
        {"ATtiny261", {0x38, 0x00, 0x00, 0xFF}, 0x93}, {"ATtiny261", {0x38, 0x00, 0x01, 0xFF}, -1},
        {"ATmega325", {0x38, 0x00, 0x00, 0xFF}, 0xA8}, {"ATmega325", {0x30, 0x00, 0x02, 0xFF}, 0x05},
        {"AT90S2343", {0x30, 0xFF, 0x01, 0xFF}, 0x91}, {"AT90S2343", {0x38, 0x00, 0x00, 0xFF}, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " " << std::hex << int{c.Bytes[0]} << " "
                                        << int{c.Bytes[1]} << " " << int{c.Bytes[2]});
        TBench b(c.Part);
        b.EnterProgramming();
        const auto reply = b.Send(c.Bytes[0], c.Bytes[1], c.Bytes[2], c.Bytes[3]);
        if (c.Expected < 0) {
            EXPECT_EQ(b.LastViolation(), "unknown instruction");
            EXPECT_EQ(reply[3], c.Bytes[2]); // the echo, no data
        } else {
            EXPECT_EQ(reply[3], c.Expected);
            EXPECT_TRUE(b.Chip.Violations().empty());
        }
    }
}

// Every bit a data sheet fixes must have its value: one wrong bit makes the instruction unknown,
// and the part does nothing. A bit the data sheet marks 'x' may have either value.
TEST(SimChip, OneWrongFixedBitMakesTheInstructionUnknown) {
    struct TCase {
        const char* Part;
        TInstructionBytes Good;
        int Byte;         // the byte of the flipped bit
        std::uint8_t Bit; // its mask
        bool DontCare;    // the data sheet marks it 'x'
    };
    const TCase cases[] = {
        // Load flash page: "0100 H000 0000 xxxx xxxb bbbb iiii iiii".
        {"ATmega8", {0x40, 0x00, 0x01, 0x12}, 1, 0x80, false},
        {"ATmega8", {0x40, 0x00, 0x01, 0x12}, 1, 0x10, false},
        {"ATmega8", {0x40, 0x00, 0x01, 0x12}, 1, 0x08, true},
        {"ATtiny13", {0x40, 0x00, 0x01, 0x12}, 1, 0x20, false},
        {"ATtiny13", {0x40, 0x00, 0x01, 0x12}, 1, 0x10, true},
        {"ATmega128", {0x40, 0x00, 0x01, 0x12}, 1, 0xFF, true},
        {"ATmega2560", {0x48, 0x00, 0x01, 0x12}, 1, 0x01, false},
        // Write flash page, load extended address, programming enable and chip erase.
        {"ATmega16", {0x4C, 0x01, 0x00, 0x00}, 2, 0x01, false},
        {"ATmega16", {0x4C, 0x01, 0x00, 0x00}, 3, 0x80, false},
        {"ATmega8", {0x4C, 0x01, 0x00, 0x00}, 3, 0xFF, true},
        {"ATmega2560", {0x4D, 0x00, 0x01, 0x00}, 3, 0x80, false},
        {"ATmega2560", {0x4D, 0x00, 0x01, 0x00}, 1, 0x01, false},
        {"ATmega2560", {0xAC, 0x53, 0x00, 0x00}, 2, 0x01, false},
        {"ATmega2560", {0xAC, 0x80, 0x00, 0x00}, 3, 0x01, false},
        {"ATmega128", {0xAC, 0x80, 0x00, 0x00}, 1, 0x10, true},
        {"ATmega128", {0xAC, 0x80, 0x00, 0x00}, 1, 0x40, false},
        // Signature and calibration reads.
        {"ATtiny13", {0x30, 0x00, 0x01, 0xFF}, 1, 0x20, false},
        {"ATtiny13", {0x30, 0x00, 0x01, 0xFF}, 2, 0x80, true},
        {"ATtiny13", {0x38, 0x00, 0x01, 0xFF}, 2, 0x02, false},
        {"ATmega8", {0x38, 0x00, 0x01, 0xFF}, 1, 0x40, false},
        {"ATmega16", {0x30, 0x00, 0x01, 0xFF}, 1, 0x01, false},
        {"ATtiny12", {0x30, 0x00, 0x01, 0xFF}, 2, 0x04, false},
        // EEPROM.
        {"AT90S1200", {0xC0, 0x00, 0x05, 0x12}, 2, 0x40, false},
        {"AT90S2313", {0xC0, 0x00, 0x05, 0x12}, 1, 0x80, true},
        // Fuse and lock bits.
        {"AT90S1200", {0xAC, 0xF9, 0x00, 0x00}, 1, 0x01, false},
        {"AT90S2313", {0xAC, 0xF9, 0x00, 0x00}, 1, 0x01, true},
        {"ATtiny26", {0xAC, 0xE0, 0x00, 0xFC}, 3, 0x80, false},
        {"ATtiny26", {0xAC, 0xE0, 0x00, 0xFC}, 1, 0x20, false},
        {"ATmega8", {0xAC, 0xE0, 0x00, 0xFC}, 3, 0x40, false},
        {"ATmega161", {0xAC, 0xA0, 0x00, 0xF5}, 3, 0x20, false},
        {"ATmega163", {0xAC, 0xA8, 0x00, 0xFA}, 3, 0x80, false},
        {"ATmega103", {0xAC, 0xB7, 0x00, 0x00}, 1, 0x04, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " " << std::hex << int{c.Good[0]} << " "
                                        << int{c.Good[1]} << " " << int{c.Good[2]} << " " << int{c.Good[3]}
                                        << " byte " << c.Byte << " bit " << int{c.Bit});
        TInstructionBytes flipped = c.Good;
        flipped[static_cast<std::size_t>(c.Byte)] ^= c.Bit;
        for (const TInstructionBytes& bytes : {c.Good, flipped}) {
            TBench b(c.Part);
            b.EnterProgramming();
            const auto state = [&b] {
                return std::tuple(b.Chip.Flash(), b.Chip.Eeprom(), b.Chip.Fuse(fkLow), b.Chip.Fuse(fkHigh),
                                  b.Chip.Fuse(fkExt), b.Chip.Fuse(fkLock));
            };
            const auto before = state();
            const auto reply = b.Send(bytes[0], bytes[1], bytes[2], bytes[3]);
            if (bytes == c.Good || c.DontCare) {
                EXPECT_TRUE(b.Chip.Violations().empty()) << b.LastViolation();
                continue;
            }
            ASSERT_EQ(b.Chip.Violations().size(), 1u);
            EXPECT_EQ(b.Chip.Violations()[0].Bytes, bytes);
            EXPECT_EQ(b.LastViolation(), "unknown instruction");
            // A page load shows only after the page write.
            b.WaitUs(200000);
            b.Send(0x4C, 0x01, 0x00, 0x00);
            b.WaitUs(200000);
            EXPECT_TRUE(state() == before);
            if (bytes[0] == 0x30 || bytes[0] == 0x38) {
                EXPECT_EQ(reply[3], bytes[2]); // the echo, no data
            }
        }
    }
}

// Out of programming mode too, an enable is taken only with every fixed bit right.
TEST(SimChip, AnEnableWithAWrongFixedBitLeavesThePartOutOfProgrammingMode) {
    const struct {
        const char* Part;
        TInstructionBytes Enable;
        bool Taken;
    } cases[] = {
        {"ATmega2560", {0xAC, 0x53, 0x00, 0x00}, true},
        {"ATmega2560", {0xAC, 0x53, 0x01, 0x00}, false}, // "$AC $53 $00 $00"
        {"ATmega2560", {0xAC, 0x53, 0x00, 0x80}, false},
        {"ATmega8", {0xAC, 0x53, 0xFF, 0xFF}, true}, // "xxxx xxxx xxxx xxxx"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " " << std::hex << int{c.Enable[1]} << " "
                                        << int{c.Enable[2]} << " " << int{c.Enable[3]});
        TBench b(c.Part);
        b.ResetPulse();
        b.Send(c.Enable[0], c.Enable[1], c.Enable[2], c.Enable[3]);
        EXPECT_EQ(b.Chip.ProgrammingMode(), c.Taken);
        EXPECT_EQ(b.LastViolation(), c.Taken ? "" : "unknown instruction");
    }
}

TEST(SimChip, FuseBytesPerFamily) {
    struct TCase {
        const char* Part;
        TFuseKind Fuse;
        TInstructionBytes Write;
        TInstructionBytes Read;
        std::uint8_t Stored;
        std::uint8_t ReadBack;
    };
    const TCase cases[] = {
        {"ATtiny12", fkLow, {0xAC, 0xA0, 0x00, 0x5A}, {0x50, 0x00, 0x00, 0x00}, 0x5A, 0x5A},
        {"ATtiny26", fkLow, {0xAC, 0xA0, 0x00, 0xE4}, {0x50, 0x00, 0x00, 0x00}, 0xE4, 0xE4},
        {"ATtiny26", fkHigh, {0xAC, 0xA8, 0x00, 0x00}, {0x58, 0x08, 0x00, 0x00}, 0xE0, 0xE0},
        {"ATtiny13", fkLow, {0xAC, 0xA0, 0x00, 0x7A}, {0x50, 0x00, 0x00, 0x00}, 0x7A, 0x7A},
        {"ATtiny13", fkHigh, {0xAC, 0xA8, 0x00, 0xFB}, {0x58, 0x08, 0x00, 0x00}, 0xFB, 0xFB},
        // Written in byte 2 (EESAVE, SUT1, SUT0), read with SPIEN and a fixed 1 beside them.
        {"ATmega103", fkLow, {0xAC, 0xB7, 0x00, 0x00}, {0x50, 0x00, 0x00, 0x00}, 0xD7, 0xD7},
        {"ATmega161", fkLow, {0xAC, 0xA0, 0x00, 0xF5}, {0x50, 0x00, 0x00, 0x00}, 0xF5, 0xF5},
        {"ATmega163", fkLow, {0xAC, 0xA0, 0x00, 0xF1}, {0x50, 0x00, 0x00, 0x00}, 0xF1, 0xF1},
        {"ATmega163", fkHigh, {0xAC, 0xA8, 0x00, 0xFA}, {0x58, 0x08, 0x00, 0x00}, 0xFA, 0xFA},
        {"ATmega8", fkLow, {0xAC, 0xA0, 0xFF, 0xE4}, {0x50, 0x00, 0xFF, 0xFF}, 0xE4, 0xE4},
        {"ATmega8", fkHigh, {0xAC, 0xA8, 0xFF, 0xC9}, {0x58, 0x08, 0xFF, 0xFF}, 0xC9, 0xC9},
        {"ATmega128", fkExt, {0xAC, 0xA4, 0x00, 0x00}, {0x50, 0x08, 0x00, 0x00}, 0xFC, 0xFC},
        {"ATmega2560", fkExt, {0xAC, 0xA4, 0x00, 0xFA}, {0x50, 0x08, 0x00, 0x00}, 0xFA, 0xFA},
        {"ATtiny25", fkLow, {0xAC, 0xA0, 0x00, 0xE2}, {0x50, 0x00, 0x00, 0x00}, 0xE2, 0xE2},
        {"ATtiny25", fkHigh, {0xAC, 0xA8, 0x00, 0x5D}, {0x58, 0x08, 0x00, 0x00}, 0x5D, 0x5D},
        // SELFPRGEN alone, in bit 0.
        {"ATtiny25", fkExt, {0xAC, 0xA4, 0x00, 0x00}, {0x50, 0x08, 0x00, 0x00}, 0xFE, 0xFE},
        {"ATtiny261", fkHigh, {0xAC, 0xA8, 0x00, 0xD7}, {0x58, 0x08, 0x00, 0x00}, 0xD7, 0xD7},
        {"ATtiny261", fkExt, {0xAC, 0xA4, 0x00, 0xFE}, {0x50, 0x08, 0x00, 0x00}, 0xFE, 0xFE},
        {"ATmega325", fkLow, {0xAC, 0xA0, 0x00, 0xE4}, {0x50, 0x00, 0x00, 0x00}, 0xE4, 0xE4},
        {"ATmega325", fkHigh, {0xAC, 0xA8, 0x00, 0x91}, {0x58, 0x08, 0x00, 0x00}, 0x91, 0x91},
        // BODLEVEL1, BODLEVEL0 and RSTDISBL in bits 2..0; bits 7..3 stay 1.
        {"ATmega325", fkExt, {0xAC, 0xA4, 0x00, 0xF2}, {0x50, 0x08, 0x00, 0x00}, 0xFA, 0xFA},
        // RCEN written in byte 2 and read in bit 0 of the lock and fuse read, beside SPIEN and the
        // unprogrammed lock bits.
        {"AT90S2343", fkLow, {0xAC, 0xBF, 0x00, 0x00}, {0x58, 0x00, 0x00, 0x00}, 0xDF, 0xDF},
        {"AT90S2343", fkLow, {0xAC, 0xBE, 0x00, 0x00}, {0x58, 0xFF, 0xFF, 0x00}, 0xDE, 0xDE},
        // BODLEVEL, BODEN and CKSEL2..0 written in byte 2, read in byte 4 below SPIEN.
        {"AT90S4433", fkLow, {0xAC, 0xB2, 0x00, 0x00}, {0x50, 0x00, 0x00, 0x00}, 0xD2, 0xD2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " fuse " << c.Fuse);
        TBench b(c.Part);
        b.EnterProgramming();
        b.Send(c.Write[0], c.Write[1], c.Write[2], c.Write[3]);
        EXPECT_TRUE(b.Chip.Busy());
        b.WaitUs(b.Chip.Description().FuseWriteUs);
        EXPECT_EQ(b.Chip.Fuse(c.Fuse), c.Stored);
        EXPECT_EQ(b.Read(c.Read[0], c.Read[1], c.Read[2], c.Read[3]), c.ReadBack);
        EXPECT_TRUE(b.Chip.Violations().empty());
    }
}

TEST(SimChip, FuseInstructionsAPartDoesNotHave) {
    struct TCase {
        const char* Part;
        TInstructionBytes Bytes;
    };
    const TCase cases[] = {
        {"ATmega8", {0xAC, 0xA4, 0x00, 0xFF}}, // no extended fuse
        {"ATmega8", {0x50, 0x08, 0x00, 0x00}},
        {"AT90S2313", {0xAC, 0xA0, 0x00, 0xFF}}, // no fuses in serial mode
        {"AT90S2313", {0x58, 0x00, 0x00, 0x00}}, // lock bits cannot be read
        {"ATmega161", {0xAC, 0xA0, 0x00, 0x55}}, // bits 7 and 5 must be 1
        {"ATmega163", {0xAC, 0xA8, 0x00, 0x07}}, // bits 7..3 must be 1
        {"ATtiny13", {0x50, 0x00, 0xFF, 0xFF}},  // fine
        // The hexadecimal tables fix every bit of the first three bytes.
        {"ATmega325", {0xAC, 0xFF, 0x00, 0xFC}}, // "Write Lock bits $AC $E0 $00"
        {"ATmega325", {0xAC, 0xA0, 0xFF, 0xE4}}, // "Write Fuse bits $AC $A0 $00"
        {"ATmega325", {0x50, 0x00, 0xFF, 0xFF}}, // "Read Fuse bits $50 $00 $00"
        {"ATtiny25", {0x58, 0x00, 0xFF, 0xFF}},  // "Read Lock bits $58 $00 $00"
        {"ATtiny25", {0xAC, 0xA4, 0xFF, 0xFF}},
        {"ATmega2560", {0xAC, 0xFF, 0x00, 0xEF}},
        {"ATmega16", {0x58, 0x08, 0xFF, 0xFF}},
        {"AT90S2343", {0xAC, 0xA0, 0x00, 0xFE}}, // the RCEN write is "1011 111R" in byte 2
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " " << std::hex << int{c.Bytes[0]} << " "
                                        << int{c.Bytes[1]} << " " << int{c.Bytes[3]});
        TBench b(c.Part);
        const std::uint8_t fuses[] = {b.Chip.Fuse(fkLow), b.Chip.Fuse(fkHigh), b.Chip.Fuse(fkExt),
                                      b.Chip.Fuse(fkLock)};
        b.EnterProgramming();
        b.Send(c.Bytes[0], c.Bytes[1], c.Bytes[2], c.Bytes[3]);
        const bool known = std::string(c.Part) == "ATtiny13";
        EXPECT_EQ(b.LastViolation(), known ? "" : "unknown instruction");
        for (TFuseKind k : {fkLow, fkHigh, fkExt, fkLock})
            EXPECT_EQ(b.Chip.Fuse(k), fuses[k]);
    }
}

TEST(SimChip, LockBitsPerFamily) {
    struct TCase {
        const char* Part;
        TInstructionBytes Write;
        std::uint8_t Stored;
        int ReadBack; // -1: the part cannot read its lock bits
    };
    const TCase cases[] = {
        {"AT90S1200", {0xAC, 0xF9, 0x00, 0x00}, 0xF9, -1},
        {"AT90S2313", {0xAC, 0xFD, 0x00, 0x00}, 0xFD, -1},
        {"ATtiny12", {0xAC, 0xFB, 0x00, 0x00}, 0xFB, 0xFB},
        {"ATtiny26", {0xAC, 0xE0, 0x00, 0xFE}, 0xFE, 0xFE},
        {"ATtiny13", {0xAC, 0xE0, 0x00, 0xFC}, 0xFC, 0xFC},
        {"ATmega103", {0xAC, 0xF9, 0x00, 0x00}, 0xF9, 0xF9},
        {"ATmega161", {0xAC, 0xFF, 0xFF, 0xF3}, 0xF3, 0xF3},
        {"ATmega128", {0xAC, 0xE0, 0x00, 0xC0}, 0xC0, 0xC0},
        {"ATtiny25", {0xAC, 0xE0, 0x00, 0xFE}, 0xFE, 0xFE},
        {"ATmega325", {0xAC, 0xE0, 0x00, 0xEC}, 0xEC, 0xEC},
        // Lock bits 1 and 2 written in bits 1 and 2 of byte 2, read in bits 7 and 6 with the fuses.
        {"AT90S2343", {0xAC, 0xFD, 0x00, 0x00}, 0xFD, 0x5E},
        {"AT90S2343", {0xAC, 0xF9, 0x00, 0x00}, 0xF9, 0x1E},
        {"AT90S4433", {0xAC, 0xFB, 0x00, 0x00}, 0xFB, 0xFB},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Part);
        TBench b(c.Part);
        const std::uint32_t wait = b.Chip.Description().FuseWriteUs;
        b.EnterProgramming();
        b.Send(c.Write[0], c.Write[1], c.Write[2], c.Write[3]);
        b.WaitUs(wait);
        EXPECT_EQ(b.Chip.Fuse(fkLock), c.Stored);
        // Lock bits are only cleared by chip erase.
        b.Send(0xAC, 0xFF, 0x00, 0xFF);
        b.WaitUs(wait);
        EXPECT_EQ(b.Chip.Fuse(fkLock), c.Stored);
        const std::uint8_t read = b.Read(0x58, 0x00, 0x00);
        if (c.ReadBack < 0)
            EXPECT_EQ(b.LastViolation(), "unknown instruction");
        else
            EXPECT_EQ(read, c.ReadBack);
    }
    // The two top bits of the mega lock byte are fixed at 1.
    TBench b("ATmega128");
    b.EnterProgramming();
    b.Send(0xAC, 0xE0, 0x00, 0x3C);
    EXPECT_EQ(b.LastViolation(), "unknown instruction");
    EXPECT_EQ(b.Chip.Fuse(fkLock), 0xFF);
}

// Lock mode 2 stops flash, EEPROM and (where the sheet locks them) fuse writes; lock mode 3 also makes
// flash and EEPROM reads answer the low byte of the address sent. The erase clears it all.
TEST(SimChip, LockModesAsTheDataSheetsKeepThem) {
    const struct {
        const char* Part;
        TInstructionBytes Mode2, Mode3;
        bool FusesLocked;
    } cases[] = {
        {"ATmega8", {0xAC, 0xE0, 0x00, 0xFE}, {0xAC, 0xE0, 0x00, 0xFC}, true},
        {"ATtiny13", {0xAC, 0xE0, 0x00, 0xFE}, {0xAC, 0xE0, 0x00, 0xFC}, true},
        {"ATmega16", {0xAC, 0xE0, 0x00, 0xFE}, {0xAC, 0xE0, 0x00, 0xFC}, false},
        {"AT90S4433", {0xAC, 0xFD, 0x00, 0x00}, {0xAC, 0xF9, 0x00, 0x00}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Part);
        TBench b(c.Part);
        const TChipDescription& d = b.Chip.Description();
        const bool paged = d.FlashPageSize != 0;
        b.Chip.Flash()[0x102] = 0x5A;
        b.Chip.Eeprom()[0x05] = 0x3C;
        b.EnterProgramming();
        const std::uint8_t low = b.Chip.Fuse(fkLow);
        // Flash byte 0, EEPROM byte 0 and every bit of the low fuse byte programmed.
        const auto writes = [&] {
            b.Send(0x40, 0x00, 0x00, 0x12);
            if (paged) b.Send(0x4C, 0x00, 0x00, 0x00);
            b.WaitUs(d.FlashWriteUs);
            b.Send(0xC0, 0x00, 0x00, 0x34);
            b.WaitUs(d.EepromWriteUs);
            b.Send(0xAC, 0xA0, 0x00, 0x00);
            b.WaitUs(d.FuseWriteUs);
        };

        b.Send(c.Mode2[0], c.Mode2[1], c.Mode2[2], c.Mode2[3]);
        b.WaitUs(d.FuseWriteUs);
        writes();
        EXPECT_EQ(b.Chip.Flash()[0], 0xFF);
        EXPECT_EQ(b.Chip.Eeprom()[0], 0xFF);
        EXPECT_EQ(b.Chip.Fuse(fkLow) == low, c.FusesLocked);
        EXPECT_EQ(b.Read(0x20, 0x00, 0x81), 0x5A);
        EXPECT_EQ(b.Read(0xA0, 0x00, 0x05), 0x3C);

        b.Send(c.Mode3[0], c.Mode3[1], c.Mode3[2], c.Mode3[3]);
        b.WaitUs(d.FuseWriteUs);
        EXPECT_EQ(b.Read(0x20, 0x00, 0x81), 0x81);
        EXPECT_EQ(b.Read(0x28, 0x00, 0x81), 0x81);
        EXPECT_EQ(b.Read(0xA0, 0x00, 0x05), 0x05);

        b.Erase();
        EXPECT_EQ(b.Read(0xA0, 0x00, 0x05), 0xFF);
        writes();
        EXPECT_EQ(b.Chip.Flash()[0], 0x12);
        EXPECT_EQ(b.Chip.Eeprom()[0], 0x34);
        EXPECT_EQ(b.LastViolation(), "");
    }
}

TEST(SimChip, FlippedBytesReadBackInverted) {
    TBench b("ATmega128");
    b.Chip.Flash()[0x100] = 0x5A;
    b.Chip.Flash()[0x101] = 0x5A;
    b.Chip.Eeprom()[7] = 0x10;
    b.Chip.FlipOnRead(smFlash, 0x100);
    b.Chip.FlipOnRead(smEeprom, 7, 0x01);
    b.EnterProgramming();
    EXPECT_EQ(b.Read(0x20, 0x00, 0x80), 0xA5);
    EXPECT_EQ(b.Read(0x28, 0x00, 0x80), 0x5A);
    EXPECT_EQ(b.Read(0xA0, 0x00, 0x07), 0x11);
    EXPECT_EQ(b.Chip.Flash()[0x100], 0x5A);
}

TEST(SimChip, InstructionLogHoldsEveryFrameWithItsTime) {
    TBench b("ATmega128");
    b.ResetPulse();
    b.SckPulse();
    b.Send(0xAC, 0x53, 0x00, 0x00); // out of step: logged as the part framed it
    b.ResetPulse();
    b.Send(0xAC, 0x53, 0x00, 0x00);
    const std::uint64_t t = b.Clock.NowNs();
    b.Read(0x30, 0x00, 0x00);
    const auto& log = b.Chip.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Bytes, (TInstructionBytes{0x56, 0x29, 0x80, 0x00}));
    EXPECT_EQ(log[1].Bytes, (TInstructionBytes{0xAC, 0x53, 0x00, 0x00}));
    EXPECT_EQ(log[2].Bytes, (TInstructionBytes{0x30, 0x00, 0x00, 0x00}));
    EXPECT_LT(log[1].TimeNs, t);
    EXPECT_GT(log[2].TimeNs, t);
    EXPECT_LE(log[2].TimeNs, b.Clock.NowNs());
}

TEST(SimChip, SingleSckPulseAfterOpenIsRepairedByTheResetPulse) {
    for (const char* part : {"AT90S2313", "ATtiny13", "ATmega128"}) {
        SCOPED_TRACE(part);
        TBench b(part);
        // The cable's open: everything low, then one SCK pulse with the target in reset.
        for (int pin : {4, 5, 8, 9, 6, 7})
            b.Set(pin, false);
        b.Set(TSimCable::kSck, true);
        b.Clock.SleepMs(1);
        b.Set(TSimCable::kSck, false);
        EXPECT_FALSE(b.Enable());
        b.Set(TSimCable::kReset, true);
        b.Clock.SleepMs(500);
        b.Set(TSimCable::kReset, false);
        b.Clock.SleepMs(500);
        EXPECT_TRUE(b.Enable());
        EXPECT_TRUE(b.Chip.Violations().empty());
    }
}
