#include "CableRig.h"
#include "model/HexConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using TReports = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr std::uint64_t Ms = 1000000;

bool IsEnable(const TInstructionBytes& b) {
    return TCableRig::IsEnable(b);
}
bool IsFlashLoadOrWrite(const TInstructionBytes& b) {
    return b[0] == 0x40 || b[0] == 0x48 || b[0] == 0x4C;
}

// Every value once in each 256 bytes, so the no-poll values and FFh are all written.
std::uint8_t Pattern(std::uint32_t a) {
    return static_cast<std::uint8_t>(a * 37 + 11);
}

void Fill(THexList& b, std::uint32_t from, std::uint32_t count) {
    for (std::uint32_t a = from; a < from + count && a < b.Size(); ++a)
        b.SetValue(a, Pattern(a));
}

// Data at the start, around the middle (the upper half on an extended part) and at the very end,
// erased pages between.
THexList FlashImage(TOpenCableRig& rig) {
    THexList b = rig.FlashBuffer();
    const std::uint32_t size = b.Size();
    Fill(b, 0, 300);
    Fill(b, size / 2 - 5, 100);
    Fill(b, size - 64, 64);
    return b;
}

THexList EEPROMImage(TOpenCableRig& rig) {
    THexList b = rig.EEPROMBuffer();
    Fill(b, 0, 40);
    Fill(b, b.Size() - 8, 8);
    return b;
}

void ExpectEqualImages(const THexList& read, const THexList& image, TProgStatus status) {
    ASSERT_EQ(read.Size(), image.Size());
    int mismatches = 0;
    for (std::uint32_t a = 0; a < image.Size(); ++a) {
        if (read.GetValue(a) != image.GetValue(a) || read.GetStatus(a) != status) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

void ExpectStatuses(const THexList& b, TProgStatus status) {
    int others = 0;
    for (std::uint32_t a = 0; a < b.Size(); ++a)
        others += b.GetStatus(a) != status;
    EXPECT_EQ(others, 0);
}

template <class F> std::string FailureOf(F f, std::string& source) {
    try {
        f();
    } catch (const EISPException& e) {
        source = e.Source;
        EXPECT_EQ(e.Hint, "");
        return e.Message;
    }
    return "<no exception>";
}

// A flash read starts with extended address 0 and loads 1 before every byte from 20000h on.
void ExpectExtendedAddressReads(const std::vector<TSimInstruction>& log, std::uint32_t size) {
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].Bytes, (TInstructionBytes{0x4D, 0x00, 0x00, 0x00}));
    std::uint32_t reads = 0, upperLoads = 0, misplaced = 0;
    for (std::size_t i = 1; i < log.size(); ++i) {
        const TInstructionBytes& b = log[i].Bytes;
        if (b[0] == 0x4D) {
            misplaced += b != TInstructionBytes{0x4D, 0x00, 0x01, 0x00};
            ++upperLoads;
            continue;
        }
        const bool afterUpperLoad = log[i - 1].Bytes == TInstructionBytes{0x4D, 0x00, 0x01, 0x00};
        misplaced += afterUpperLoad != (reads >= 0x20000);
        ++reads;
    }
    EXPECT_EQ(reads, size);
    EXPECT_EQ(upperLoads, size - 0x20000);
    EXPECT_EQ(misplaced, 0u);
}

TInstructionBytes Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return {b0, b1, b2, b3};
}

} // namespace

class CableMemoryRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(CableMemoryRoundTrip, EraseProgramVerifyAndReadBack) {
    TOpenCableRig rig(GetParam());
    // The table gives ATtiny12 5 ms for an EEPROM byte, below its data sheet's 9 to 20 ms: writes
    // that outrun the polling are lost on the part. Use the data sheet's worst case.
    if (rig.Dev().Name == "ATtiny12") rig.Driver->EEPROMTimeOverride = 20;
    rig.Driver->ChipErase();

    THexList flash = FlashImage(rig);
    rig.Driver->ProgramFlash(flash);
    ExpectStatuses(flash, ps_normal);
    rig.Driver->VerifyFlash(flash, true);
    ExpectStatuses(flash, ps_verified);
    THexList flashBack = rig.FlashBuffer();
    const std::size_t readFrom = rig.Chip.Log().size();
    rig.Driver->ReadFlash(flashBack);
    ExpectEqualImages(flashBack, flash, ps_read);
    if (rig.Dev().HasFeature(TCableRig::CableKind, dfExtendedAddress))
        ExpectExtendedAddressReads(rig.OperationLogFrom(readFrom), flash.Size());
    EXPECT_TRUE(std::equal(rig.Chip.Flash().begin(), rig.Chip.Flash().end(), flash.DataPtr(0, flash.Size())));

    THexList eeprom = EEPROMImage(rig);
    rig.Driver->ProgramEEPROM(eeprom);
    ExpectStatuses(eeprom, ps_normal);
    rig.Driver->VerifyEEPROM(eeprom, true);
    ExpectStatuses(eeprom, ps_verified);
    THexList eepromBack = rig.EEPROMBuffer();
    rig.Driver->ReadEEPROM(eepromBack);
    ExpectEqualImages(eepromBack, eeprom, ps_read);

    EXPECT_EQ(Violations(rig.Chip), "");
    EXPECT_TRUE(rig.Host.Log.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, CableMemoryRoundTrip,
                         testing::Values("AT90S1200", "AT90S2313", "ATtiny12", "ATtiny13", "ATmega8",
                                         "ATmega16", "ATmega103", "ATmega128", "ATmega2560"));

// Every byte of both memories from a seeded generator, so every page is written and every value
// (FFh and the no-poll values among them) lands in each part; then the identity bytes.
class CableFullImageRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(CableFullImageRoundTrip, RandomImageSignatureAndCalibration) {
    TOpenCableRig rig(GetParam());
    std::mt19937 random(20);
    const auto fillRandom = [&](THexList& b) {
        for (std::uint32_t a = 0; a < b.Size(); ++a)
            b.SetValue(a, static_cast<std::uint8_t>(random()));
    };
    rig.Driver->ChipErase();
    THexList flash = rig.FlashBuffer();
    fillRandom(flash);
    rig.Driver->ProgramFlash(flash);
    EXPECT_TRUE(std::equal(rig.Chip.Flash().begin(), rig.Chip.Flash().end(), flash.DataPtr(0, flash.Size())));
    rig.Driver->VerifyFlash(flash, true);
    THexList flashBack = rig.FlashBuffer();
    rig.Driver->ReadFlash(flashBack);
    ExpectEqualImages(flashBack, flash, ps_read);

    THexList eeprom = rig.EEPROMBuffer();
    fillRandom(eeprom);
    rig.Driver->ProgramEEPROM(eeprom);
    EXPECT_TRUE(
        std::equal(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().end(), eeprom.DataPtr(0, eeprom.Size())));
    rig.Driver->VerifyEEPROM(eeprom, true);

    const TChipDescription& chip = rig.Chip.Description();
    std::string signature;
    rig.Driver->ReadSignature(signature);
    EXPECT_EQ(signature, IntToHex(chip.Signature[0], 2) + IntToHex(chip.Signature[1], 2) +
                             IntToHex(chip.Signature[2], 2));
    std::string calibration;
    std::string expected;
    const int count = rig.Dev().CalibrationBytes;
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i)
        expected += IntToHex(chip.Calibration[i], 2);
    rig.Driver->ReadCalibrationBytes(count, calibration);
    EXPECT_EQ(calibration, expected);
    EXPECT_EQ(rig.Driver->ReadCalibrationByte(), chip.Calibration[0]);

    EXPECT_EQ(Violations(rig.Chip), "");
    EXPECT_TRUE(rig.Host.Log.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, CableFullImageRoundTrip,
                         testing::Values("ATmega8", "ATmega16", "ATtiny13", "ATmega2560"));

// After the erase delay a part that needs no RESET pulse to end its erase is asked for its signature,
// which proves it stayed in programming mode, and no enable follows; one that needs the pulse is
// asked after the enable that starts it again: 1 ms of RESET and 20 ms on a part that echoes the
// enable, whose simulated chip takes nothing until it has had the pulse, and the opening's second on
// the AT90S1200, which never echoes. A whole erase of the echoing parts waits under a quarter second.
TEST(CableMemory, ChipEraseWaitsTheEraseDelayThenProvesTheChipStayed) {
    const struct {
        const char* Part;
        std::uint64_t DelayMs; // units of 5 ms
        std::uint64_t PulseMs; // RESET high and low after the erase delay; 0: no pulse
    } cases[] = {{"ATmega8", 45, 0},
                 {"ATtiny13", 45, 0},
                 {"AT90S2313", 90, 21},
                 {"ATmega161", 140, 21},
                 {"AT90S1200", 95, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Part);
        TOpenCableRig rig(c.Part);
        rig.Chip.Flash()[5] = 0x00;
        const std::size_t from = rig.Chip.Log().size();
        const std::uint64_t start = rig.Now();
        rig.Driver->ChipErase();
        const std::uint64_t took = rig.Now() - start;
        const auto log = rig.LogFrom(from);
        const bool pulsed = c.PulseMs != 0;
        ASSERT_EQ(log.size(), pulsed ? 9u : 8u);
        TCableRig::ExpectSignatureCheck(log, 0);
        EXPECT_EQ(log[4].Bytes, Bytes(0xAC, 0x80, 0x00, 0x00));
        if (pulsed) {
            EXPECT_TRUE(IsEnable(log[5].Bytes));
        }
        TCableRig::ExpectSignatureRead(log, pulsed ? 6 : 5);
        const std::uint64_t waitMs = c.DelayMs + c.PulseMs;
        EXPECT_GE(log[5].TimeNs - log[4].TimeNs, waitMs * Ms);
        EXPECT_LT(log[5].TimeNs - log[4].TimeNs, (waitMs + 2) * Ms);
        if (c.PulseMs != 1000) {
            EXPECT_LT(took, 250 * Ms);
        }
        EXPECT_EQ(rig.Chip.Flash()[5], 0xFF);
        EXPECT_TRUE(rig.Chip.ProgrammingMode());
        EXPECT_EQ(Violations(rig.Chip), "");
    }
}

// The part's data sheet asks for the RESET pulse after the erase delay: it is given even to a chip that
// would still echo the enable without it, as this one does.
TEST(CableMemory, AResetPulseEraseGivesThePulseToAChipThatStillEchoes) {
    TChipDescription echoing = *FindChipDescription("AT90S2313");
    echoing.EraseEndsWithResetPulse = false;
    TCableRig rig(echoing);
    rig.Driver->LoadSettings();
    rig.Driver->Open();
    rig.Driver->BeginOperation();
    const std::size_t from = rig.Chip.Log().size();
    rig.Trace.Writes.clear();
    rig.Driver->ChipErase();
    const auto log = rig.LogFrom(from);
    ASSERT_EQ(log.size(), 9u);
    ASSERT_EQ(log[4].Bytes, Bytes(0xAC, 0x80, 0x00, 0x00));
    std::vector<std::uint64_t> rises;
    for (const TPinWrite& w : rig.Trace.WritesOf(TSimCable::kReset))
        if (w.Level && w.TimeNs > log[4].TimeNs) rises.push_back(w.TimeNs);
    ASSERT_EQ(rises.size(), 1u);
    EXPECT_GE(rises[0] - log[4].TimeNs, 90 * Ms);
    // High for a millisecond, then the 20 ms the sheet asks before the enable.
    const std::vector<TPinWrite> reset = rig.Trace.WritesOf(TSimCable::kReset);
    const auto fall = std::find_if(reset.begin(), reset.end(),
                                   [&](const TPinWrite& w) { return !w.Level && w.TimeNs > rises[0]; });
    ASSERT_NE(fall, reset.end());
    EXPECT_GE(fall->TimeNs - rises[0], 1 * Ms);
    EXPECT_LT(fall->TimeNs - rises[0], 2 * Ms);
    EXPECT_GE(log[5].TimeNs - fall->TimeNs, 20 * Ms);
    EXPECT_LT(log[5].TimeNs - fall->TimeNs, 22 * Ms);
    EXPECT_TRUE(TCableRig::IsEnable(log[5].Bytes));
}

TEST(CableMemory, ProgressReports) {
    TOpenCableRig rig("ATmega8");
    TReports reports;
    rig.Driver->SetOnProgress([&](std::int32_t p, std::int32_t m) { reports.emplace_back(p, m); });

    // Flash reads report every 512 bytes, the first at address 511.
    THexList flash = rig.FlashBuffer();
    rig.Driver->ReadFlash(flash);
    TReports expected{{0, 16}};
    for (int k = 0; k < 16; ++k)
        expected.emplace_back(k, 16);
    EXPECT_EQ(reports, expected);
    reports.clear();
    rig.Driver->VerifyFlash(flash, true);
    EXPECT_EQ(reports, expected);

    // Pages: the count first, then one report per page written, counting from 0.
    reports.clear();
    THexList image = rig.FlashBuffer();
    Fill(image, 0x40, 1);
    Fill(image, 0x100, 65);
    rig.Driver->ProgramFlash(image);
    EXPECT_EQ(reports, (TReports{{0, 3}, {0, 3}, {1, 3}, {2, 3}}));

    // EEPROM: programming and verifying report (0, size) first; reading does not.
    for (int op = 0; op < 3; ++op) {
        reports.clear();
        THexList eeprom = rig.EEPROMBuffer();
        if (op == 0) rig.Driver->ProgramEEPROM(eeprom);
        if (op == 1) rig.Driver->ReadEEPROM(eeprom);
        if (op == 2) rig.Driver->VerifyEEPROM(eeprom, true);
        TReports each = op == 1 ? TReports{} : TReports{{0, 512}};
        for (int a = 0; a < 512; ++a)
            each.emplace_back(a, 512);
        EXPECT_EQ(reports, each) << op;
    }
}

TEST(CableMemory, ErasedFlashImageWritesNothing) {
    {
        TOpenCableRig rig("ATmega8");
        TReports reports;
        rig.Driver->SetOnProgress([&](std::int32_t p, std::int32_t m) { reports.emplace_back(p, m); });
        const std::size_t from = rig.Chip.Log().size();
        THexList blank = rig.FlashBuffer();
        rig.Driver->ProgramFlash(blank);
        EXPECT_EQ(reports, (TReports{{0, 0}}));
        for (const TSimInstruction& i : rig.LogFrom(from))
            EXPECT_FALSE(IsFlashLoadOrWrite(i.Bytes));
    }
    {
        TOpenCableRig rig("AT90S1200");
        TReports reports;
        rig.Driver->SetOnProgress([&](std::int32_t p, std::int32_t m) { reports.emplace_back(p, m); });
        const std::size_t from = rig.Chip.Log().size();
        THexList blank = rig.FlashBuffer();
        rig.Driver->ProgramFlash(blank);
        ASSERT_EQ(reports.size(), 1024u);
        EXPECT_EQ(reports.back(), (std::pair<std::int32_t, std::int32_t>{1023, 1024}));
        EXPECT_TRUE(rig.OperationLogFrom(from).empty());
    }
}

TEST(CableMemory, ExtendedAddressPrecedesEveryPageAbove128K) {
    TOpenCableRig rig("ATmega2560");
    THexList image = rig.FlashBuffer();
    Fill(image, 0x00000, 256);
    Fill(image, 0x20000, 256);
    Fill(image, 0x3FF00, 256);
    const std::size_t from = rig.Chip.Log().size();
    rig.Driver->ProgramFlash(image);
    const auto log = rig.OperationLogFrom(from);
    ASSERT_EQ(log.size(), 1u + 3 * 257 + 2);
    EXPECT_EQ(log[0].Bytes, Bytes(0x4D, 0x00, 0x00, 0x00));
    EXPECT_EQ(log[1 + 256].Bytes, Bytes(0x4C, 0x00, 0x00, 0x00));
    EXPECT_EQ(log[1 + 257].Bytes, Bytes(0x4D, 0x00, 0x01, 0x00));
    EXPECT_EQ(log[2 + 257 + 256].Bytes, Bytes(0x4C, 0x00, 0x00, 0x00));
    EXPECT_EQ(log[2 + 2 * 257].Bytes, Bytes(0x4D, 0x00, 0x01, 0x00));
    EXPECT_EQ(log[3 + 2 * 257 + 256].Bytes, Bytes(0x4C, 0xFF, 0x80, 0x00));
    // Each page landed where it belongs, not in the lower half.
    for (std::uint32_t a : {0x00000u, 0x000FFu, 0x20000u, 0x200FFu, 0x3FF00u, 0x3FFFFu})
        EXPECT_EQ(rig.Chip.Flash()[a], Pattern(a)) << a;
    EXPECT_EQ(rig.Chip.Flash()[0x10000], 0xFF);

    EXPECT_EQ(Violations(rig.Chip), "");
}

TEST(CableMemory, PageLoadsCarryTheWordOffsetWithinThePage) {
    for (const char* name : {"ATmega8", "ATtiny13"}) {
        SCOPED_TRACE(name);
        TOpenCableRig rig(name);
        const std::uint32_t pageSize = static_cast<std::uint32_t>(rig.Dev().FlashPageSize);
        THexList image = rig.FlashBuffer();
        const std::uint32_t page = 3 * pageSize;
        Fill(image, page, pageSize);
        const std::size_t from = rig.Chip.Log().size();
        rig.Driver->ProgramFlash(image);
        const auto log = rig.OperationLogFrom(from);
        ASSERT_EQ(log.size(), pageSize + 1);
        for (std::uint32_t i = 0; i < pageSize; ++i) {
            const std::uint8_t opcode = (i & 1) ? 0x48 : 0x40;
            EXPECT_EQ(log[i].Bytes,
                      Bytes(opcode, 0x00, static_cast<std::uint8_t>(i >> 1), Pattern(page + i)));
        }
        const std::uint32_t word = page >> 1;
        EXPECT_EQ(log[pageSize].Bytes,
                  Bytes(0x4C, static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word), 0x00));
        // No polling after a page write: the page delay in full, DefaultFlashDelay x 5 ms, before the
        // closing signature check's first read has come in.
        const std::vector<TSimInstruction>& all = rig.Chip.Log();
        const std::uint64_t wait = all[all.size() - 3].TimeNs - log.back().TimeNs;
        EXPECT_GE(wait, std::uint64_t(rig.Dev().DefaultFlashDelay) * 5 * Ms);
        EXPECT_LT(wait, std::uint64_t(rig.Dev().DefaultFlashDelay) * 5 * Ms + Ms);
        EXPECT_EQ(rig.Driver->FlashTimeOverride, 0);
        EXPECT_EQ(Violations(rig.Chip), "");
    }
}

// 7Fh and 80h wait the full flash delay, and are then read once.
TEST(CableMemory, NoPollValuesWaitTheFullFlashDelay) {
    TOpenCableRig rig("AT90S2313");
    THexList image = rig.FlashBuffer();
    image.SetValue(0, 0x7F);
    image.SetValue(1, 0x12);
    image.SetValue(2, 0x80);
    const std::size_t from = rig.Chip.Log().size();
    rig.Driver->ProgramFlash(image);
    const auto log = rig.OperationLogFrom(from);
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0].Bytes, Bytes(0x40, 0x00, 0x00, 0x7F));
    EXPECT_EQ(log[1].Bytes, Bytes(0x20, 0x00, 0x00, 0xFF));
    // AT90S2313 writes flash in 9 units of 5 ms.
    EXPECT_GE(log[1].TimeNs - log[0].TimeNs, 45 * Ms);
    EXPECT_LT(log[1].TimeNs - log[0].TimeNs, 46 * Ms);
    EXPECT_EQ(log[2].Bytes, Bytes(0x48, 0x00, 0x00, 0x12));
    // 12h is polled, a read after each millisecond, until it reads back.
    std::size_t i = 3;
    for (; log[i].Bytes[0] == 0x28; ++i) {
        EXPECT_EQ(log[i].Bytes, Bytes(0x28, 0x00, 0x00, 0xFF));
        EXPECT_GE(log[i].TimeNs - log[i - 1].TimeNs, 1 * Ms);
        EXPECT_LT(log[i].TimeNs - log[i - 1].TimeNs, 2 * Ms);
    }
    EXPECT_GT(i, 4u);
    ASSERT_EQ(log.size(), i + 2);
    EXPECT_EQ(log[i].Bytes, Bytes(0x40, 0x00, 0x01, 0x80));
    EXPECT_EQ(log[i + 1].Bytes, Bytes(0x20, 0x00, 0x01, 0xFF));
    EXPECT_GE(log[i + 1].TimeNs - log[i].TimeNs, 45 * Ms);
    EXPECT_EQ(rig.Chip.Flash()[1], 0x12);
    EXPECT_EQ(Violations(rig.Chip), "");
}

// A byte write left out for FFh leaves the write marked as under way, so every later flash read of a
// byte-wise part waits 10 us first, until a write completes; paged parts never wait before a read.
TEST(CableMemory, FlashReadsWaitWhileAByteWriteIsUnderWay) {
    constexpr std::uint64_t Us = 1000;
    const auto readGap = [](TOpenCableRig& rig) {
        THexList back = rig.FlashBuffer();
        const std::size_t from = rig.Chip.Log().size();
        rig.Driver->ReadFlash(back);
        const auto log = rig.OperationLogFrom(from);
        return log[2].TimeNs - log[1].TimeNs;
    };
    const struct {
        const char* Device;
        bool Eeprom;             // the left-out write is an EEPROM byte
        std::uint64_t ExtraWait; // before each flash read afterwards
    } cases[] = {{"AT90S2313", false, 10 * Us}, {"AT90S2313", true, 10 * Us}, {"ATtiny13", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Device << (c.Eeprom ? " EEPROM" : " flash"));
        TOpenCableRig rig(c.Device);
        const std::uint64_t idle = readGap(rig);
        THexList blank = c.Eeprom ? rig.EEPROMBuffer() : rig.FlashBuffer();
        if (c.Eeprom)
            rig.Driver->ProgramEEPROM(blank);
        else
            rig.Driver->ProgramFlash(blank);
        EXPECT_TRUE(rig.Driver->WriteInProgress);
        EXPECT_EQ(readGap(rig), idle + c.ExtraWait);

        // A completed write clears the mark.
        THexList last = rig.EEPROMBuffer();
        last.SetValue(last.Size() - 1, 0x12);
        rig.Driver->ProgramEEPROM(last);
        EXPECT_FALSE(rig.Driver->WriteInProgress);
        EXPECT_EQ(readGap(rig), idle);
        EXPECT_EQ(Violations(rig.Chip), "");
    }
}

// The device's default applies only while the override is 0 and is never stored in it, so a
// device chosen later gets its own default. An override lengthens the wait, but never takes it below
// the part's longest write, 20 ms on the AT90S2343.
TEST(CableMemory, ByteWriteDelayIsTheOverrideOrTheCurrentDevicesDefault) {
    // A chip that answers as whatever device is selected, so that one driver meets several devices.
    class TAnyChipCable : public THalvex {
        std::string SignatureInMode() override { return Device->Signatures.front(); }
    };
    TOpenCableRig rig("AT90S2343");
    rig.Driver = std::make_unique<TAnyChipCable>();
    rig.Driver->SetHardwareName("HALVEX");
    rig.Driver->SetSettings(&rig.Settings);
    rig.Driver->SetDevice(rig.Device);
    rig.Driver->Open();
    THexList image = rig.FlashBuffer();
    image.SetValue(0, 0x7F);
    // From the write to the read after it, the last two instructions: this chip's signature is no
    // instruction.
    auto waitAfterWrite = [&] {
        rig.Driver->ProgramFlash(image);
        const std::vector<TSimInstruction>& log = rig.Chip.Log();
        EXPECT_EQ(log[log.size() - 2].Bytes, Bytes(0x40, 0x00, 0x00, 0x7F));
        EXPECT_EQ(log.back().Bytes, Bytes(0x20, 0x00, 0x00, 0xFF));
        return log.back().TimeNs - log[log.size() - 2].TimeNs;
    };
    struct TCase {
        const char* Device;
        std::uint8_t Override;
        std::uint64_t WaitMs;
    };
    // AT90S2313 waits 9 units, AT90S2343 the 9 of its cable option (not the 5 of its first one).
    for (const TCase& c : {TCase{"AT90S2313", 0, 45}, TCase{"AT90S2343", 0, 45}, TCase{"AT90S2343", 1, 20},
                           TCase{"AT90S2343", 2, 20}, TCase{"AT90S2343", 5, 25}, TCase{"AT90S2313", 12, 60},
                           TCase{"AT90S2313", 0, 45}}) {
        SCOPED_TRACE(c.Device);
        rig.Driver->SetDevice(TCableRig::FindDevice(c.Device));
        rig.Driver->FlashTimeOverride = c.Override;
        const std::uint64_t wait = waitAfterWrite();
        EXPECT_GE(wait, c.WaitMs * Ms);
        EXPECT_LT(wait, c.WaitMs * Ms + Ms);
        EXPECT_EQ(rig.Driver->FlashTimeOverride, c.Override);
    }
    EXPECT_EQ(Violations(rig.Chip), "");
}

TEST(CableMemory, EEPROMBlankBytes) {
    TOpenCableRig rig("ATmega8");
    rig.Chip.Eeprom()[0] = 0x00;
    rig.Chip.Eeprom()[2] = 0x5A;
    THexList image = rig.EEPROMBuffer();
    image.SetValue(2, 0x5A);
    std::size_t from = rig.Chip.Log().size();
    rig.Driver->ProgramEEPROM(image);
    auto log = rig.OperationLogFrom(from);
    ASSERT_GE(log.size(), 4u + 509);
    // FFh over 00h is written, waits the full 9 ms, as polling cannot see FFh arrive, and is read once.
    EXPECT_EQ(log[0].Bytes, Bytes(0xA0, 0x00, 0x00, 0xFF));
    EXPECT_EQ(log[1].Bytes, Bytes(0xC0, 0x00, 0x00, 0xFF));
    EXPECT_EQ(log[2].Bytes, Bytes(0xA0, 0x00, 0x00, 0xFF));
    EXPECT_GE(log[2].TimeNs - log[1].TimeNs, 9 * Ms);
    // FFh over FFh: the read alone. Any other value is written even when it is there already.
    EXPECT_EQ(log[3].Bytes, Bytes(0xA0, 0x00, 0x01, 0xFF));
    EXPECT_EQ(log[4].Bytes, Bytes(0xC0, 0x00, 0x02, 0x5A));
    for (std::size_t i = 5; i < log.size(); ++i)
        EXPECT_EQ(log[i].Bytes[0], 0xA0);
    EXPECT_EQ(rig.Chip.Eeprom()[0], 0xFF);

    // Skipping blank bytes sends nothing for them.
    rig.Chip.Eeprom()[0] = 0x00;
    rig.Driver->SkipBlankEEPROM = true;
    from = rig.Chip.Log().size();
    rig.Driver->ProgramEEPROM(image);
    log = rig.OperationLogFrom(from);
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].Bytes, Bytes(0xC0, 0x00, 0x02, 0x5A));
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].Bytes[0], 0xA0); // the polls of 5Ah
    EXPECT_EQ(rig.Chip.Eeprom()[0], 0x00);
    // Verifying compares blank bytes all the same.
    std::string source;
    EXPECT_EQ(FailureOf([&] { rig.Driver->VerifyEEPROM(image, true); }, source),
              "EEPROM Failed Verify- 1 errors found  : Check Setup button for options");
    EXPECT_EQ(Violations(rig.Chip), "");
}

TEST(CableMemory, FlashVerifyFailures) {
    TOpenCableRig rig("ATmega8");
    THexList image = FlashImage(rig);
    rig.Driver->ProgramFlash(image);
    const std::uint32_t flipped[] = {0x0010, 0x0FFB, 0x1FFF};
    for (std::uint32_t a : flipped)
        rig.Chip.FlipOnRead(smFlash, a);
    std::string source;
    EXPECT_EQ(FailureOf([&] { rig.Driver->VerifyFlash(image, true); }, source),
              "Flash Failed Verify - 3 errors found : Check Setup button for options");
    EXPECT_EQ(source, "HALVEX");
    // Only the first mismatch is logged.
    const std::string first = "Verify Failed at 0010h: Read " +
                              IntToHex(static_cast<std::uint8_t>(~Pattern(0x10)), 2) +
                              "h - Should have been " + IntToHex(Pattern(0x10), 2) + "h";
    EXPECT_EQ(rig.Host.Log, std::vector<std::string>{first});
    for (std::uint32_t a = 0; a < image.Size(); ++a) {
        const bool failed = a == flipped[0] || a == flipped[1] || a == flipped[2];
        ASSERT_EQ(image.GetStatus(a), failed ? ps_failed : ps_verified) << a;
    }
}

TEST(CableMemory, EEPROMVerifyFailures) {
    for (bool logFails : {false, true}) {
        SCOPED_TRACE(logFails);
        TOpenCableRig rig("ATmega8");
        THexList image = EEPROMImage(rig);
        rig.Driver->ProgramEEPROM(image);
        const std::uint32_t flipped[] = {0x000, 0x0AB, 0x1FF};
        for (std::uint32_t a : flipped)
            rig.Chip.FlipOnRead(smEeprom, a, 0x01);
        rig.Host.LogFails = logFails;
        std::string source;
        EXPECT_EQ(FailureOf([&] { rig.Driver->VerifyEEPROM(image, true); }, source),
                  "EEPROM Failed Verify- 3 errors found  : Check Setup button for options");
        EXPECT_EQ(source, "HALVEX");
        if (logFails) {
            // A status log that refuses the line is cleared, and the verification goes on.
            EXPECT_EQ(rig.Host.Clears, 1);
            EXPECT_TRUE(rig.Host.Log.empty());
        } else {
            EXPECT_EQ(rig.Host.Log,
                      std::vector<std::string>{"Verify Failed at 0000h: Read " + IntToHex(Pattern(0) ^ 1, 2) +
                                               "h - Should have been " + IntToHex(Pattern(0), 2) + "h"});
        }
        for (std::uint32_t a = 0; a < image.Size(); ++a) {
            const bool failed = a == flipped[0] || a == flipped[1] || a == flipped[2];
            ASSERT_EQ(image.GetStatus(a), failed ? ps_failed : ps_verified) << a;
        }
    }
}

TEST(CableMemory, AbortFromTheProgressCallbackStopsTheWrite) {
    {
        TOpenCableRig rig("ATmega128");
        THexList image = rig.FlashBuffer();
        Fill(image, 0, 10 * 256);
        rig.Driver->SetOnProgress([](std::int32_t p, std::int32_t m) {
            if (p == 2 && m == 10) throw EAbortOp("Operation Aborted");
        });
        EXPECT_THROW(rig.Driver->ProgramFlash(image), EAbortOp);
        // Pages 0 to 2 were written before their reports; page 3 never was.
        EXPECT_EQ(rig.Chip.Flash()[2 * 256 + 255], Pattern(2 * 256 + 255));
        EXPECT_EQ(rig.Chip.Flash()[3 * 256], 0xFF);
        EXPECT_EQ(rig.Chip.Log().back().Bytes, Bytes(0x4C, 0x01, 0x00, 0x00));
        ExpectStatuses(image, ps_normal);
    }
    {
        TOpenCableRig rig("ATmega8");
        THexList image = EEPROMImage(rig);
        rig.Driver->SetOnProgress([](std::int32_t p, std::int32_t) {
            if (p == 20) throw EAbortOp("Operation Aborted");
        });
        EXPECT_THROW(rig.Driver->ProgramEEPROM(image), EAbortOp);
        EXPECT_EQ(rig.Chip.Eeprom()[19], Pattern(19));
        EXPECT_EQ(rig.Chip.Eeprom()[20], 0xFF);
        EXPECT_EQ(Violations(rig.Chip), "");
    }
}
