#include "SmartRig.h"

#include "model/HexConversions.h"

#include <algorithm>
#include <functional>
#include <random>
#include <utility>

namespace {

std::vector<std::uint8_t> Contents(const THexList& buffer) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        bytes.push_back(buffer.GetValue(a));
    return bytes;
}

bool AllStatus(const THexList& buffer, TProgStatus status) {
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        if (buffer.GetStatus(a) != status) return false;
    return true;
}

// Random bytes in the blocks of `block` bytes that `used` picks; FFh elsewhere.
void Fill(THexList& buffer, std::uint32_t block, const std::function<bool(std::uint32_t)>& used,
          unsigned seed = 26) {
    std::mt19937 random(seed);
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        if (used(a / block)) buffer.SetValue(a, static_cast<std::uint8_t>(random()));
}

std::size_t CountOf(const std::vector<char>& commands, char letter) {
    return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), letter));
}

bool Contains(const std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& part) {
    return std::search(stream.begin(), stream.end(), part.begin(), part.end()) != stream.end();
}

// The commands sent from the current point on, after one BeginOperation of their own.
class TOpenSmartRig : public TSmartRig {
public:
    explicit TOpenSmartRig(const char* deviceName) : TSmartRig(deviceName) {
        Open();
        SpeedIndex = 0;
        Driver->BeginOperation();
        Driver->SetOnProgress([this](std::int32_t position, std::int32_t maximum) {
            Progress.emplace_back(position, maximum);
        });
        Programmer.ClearRecords();
    }
    // The commands after the parameters and signature read that every operation starts with.
    std::vector<char> AfterStart() {
        const std::vector<char>& all = Programmer.Firmware().Commands();
        const std::vector<char> start = {'T', 'O', 'X', 'T', 'O', 'X', 's', 'T', 'O', 'X'};
        EXPECT_TRUE(std::equal(start.begin(), start.end(), all.begin()))
            << std::string(all.begin(), all.end());
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(start.size(), all.size())), all.end()};
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> Progress;
};

// ---- round trips ----

struct TRoundTrip {
    const char* Device;
    // Which 64-byte flash blocks and EEPROM blocks carry data. Every written byte or page waits its
    // write time, so the images leave most of the memory blank; reading covers all of it.
    bool (*FlashBlocks)(std::uint32_t);
    bool (*EEPROMBlocks)(std::uint32_t);
    bool Partial;
};

void PrintTo(const TRoundTrip& trip, std::ostream* out) {
    *out << trip.Device;
}

class SmartRoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(SmartRoundTrip, FlashAndEEPROMThroughTheProgrammerIntoTheChipAndBack) {
    const TRoundTrip& c = GetParam();
    TOpenSmartRig rig(c.Device);
    PartialWrite = c.Partial;
    std::fill(rig.Chip.Flash().begin(), rig.Chip.Flash().end(), 0x5A);
    rig.Driver->ChipErase();
    EXPECT_TRUE(
        std::all_of(rig.Chip.Flash().begin(), rig.Chip.Flash().end(), [](auto b) { return b == 0xFF; }));

    THexList image = rig.FlashBuffer();
    Fill(image, 64, c.FlashBlocks);
    rig.Driver->ProgramFlash(image);
    EXPECT_EQ(rig.Chip.Flash(), Contents(image));
    rig.Driver->VerifyFlash(image, true);
    EXPECT_TRUE(AllStatus(image, ps_verified));
    THexList flash = rig.FlashBuffer();
    rig.Driver->ReadFlash(flash);
    EXPECT_EQ(Contents(flash), Contents(image));
    EXPECT_TRUE(AllStatus(flash, ps_read));

    THexList eeprom = rig.EEPROMBuffer();
    Fill(eeprom, 64, c.EEPROMBlocks, 11);
    rig.Driver->ProgramEEPROM(eeprom);
    EXPECT_EQ(rig.Chip.Eeprom(), Contents(eeprom));
    rig.Driver->VerifyEEPROM(eeprom, true);
    THexList back = rig.EEPROMBuffer();
    rig.Driver->ReadEEPROM(back);
    EXPECT_EQ(Contents(back), Contents(eeprom));
    EXPECT_TRUE(AllStatus(back, ps_read));

    EXPECT_TRUE(rig.Chip.Violations().empty()) << rig.Chip.Violations().front().Reason;
    EXPECT_TRUE(rig.Programmer.Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SmartRoundTrip,
    testing::Values(
        // Byte-wise flash; EEPROM without skipping.
        TRoundTrip{"AT90S2313", [](std::uint32_t b) { return b == 0 || b == 1 || b == 31; },
                   [](std::uint32_t) { return true; }, false},
        // Paged flash.
        TRoundTrip{"ATmega128", [](std::uint32_t b) { return b % 37 == 0 || b == 2047; },
                   [](std::uint32_t b) { return b % 20 == 3; }, true},
        // Paged flash behind the extended address, on both sides of 128 KB; paged EEPROM.
        TRoundTrip{"ATmega2560",
                   [](std::uint32_t b) { return b % 61 == 0 || (b >= 2046 && b <= 2049) || b == 4095; },
                   [](std::uint32_t b) { return b % 20 == 7; }, true}),
    [](const testing::TestParamInfo<TRoundTrip>& info) { return std::string(info.param.Device); });

TEST(SmartBytes, FusesLockBitsSignatureAndCalibrationRoundTrip) {
    const struct {
        const char* Device;
        std::string Signature;
        std::vector<std::pair<TFuseKind, std::uint8_t>> Fuses;
        std::uint8_t Lock;
        bool ReadsLock;
        std::string Calibration;
    } cases[] = {
        {"ATmega128", "1E9702", {{fkLow, 0xE4}, {fkHigh, 0x89}, {fkExt, 0xFD}}, 0xFC, true, "A5A9AEB2"},
        {"ATmega2560", "1E9801", {{fkLow, 0x42}, {fkHigh, 0xD8}, {fkExt, 0xFC}}, 0xF0, true, "9E"},
        {"AT90S2313", "1E9101", {}, 0xF9, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        TOpenSmartRig rig(c.Device);
        std::string signature;
        rig.Driver->ReadSignature(signature);
        EXPECT_EQ(signature, c.Signature);
        for (const auto& [kind, value] : c.Fuses) {
            if (kind == fkHigh) {
                rig.Driver->ProgramHighFuses(value);
                EXPECT_EQ(rig.Driver->ReadHighFuses(), value);
            } else {
                rig.Driver->ProgramFuses(value, kind == fkExt);
                EXPECT_EQ(rig.Driver->ReadFuses(kind == fkExt), value);
            }
            EXPECT_EQ(rig.Chip.Fuse(kind), value) << kind;
        }
        rig.Driver->ProgramLockBits(c.Lock);
        EXPECT_EQ(rig.Chip.Fuse(fkLock), c.Lock);
        if (c.ReadsLock) {
            EXPECT_EQ(rig.Driver->ReadLockBits(), c.Lock);
        }
        if (!c.Calibration.empty()) {
            EXPECT_EQ(rig.Driver->ReadCalibrationByte(), HexStrToByte(c.Calibration));
            // The bytes are appended to what the text holds.
            std::string text = "x";
            rig.Driver->ReadCalibrationBytes(static_cast<int>(c.Calibration.size() / 2), text);
            EXPECT_EQ(text, "x" + c.Calibration);
        }
        EXPECT_TRUE(rig.Chip.Violations().empty()) << rig.Chip.Violations().front().Reason;
    }
}

// ---- flash writing ----

TEST(SmartFlash, ByteWiseWritingSendsOnlyBlocksWithDataAndAnAddressOnlyAfterASkip) {
    const struct {
        std::vector<std::uint32_t> Blocks;
        std::vector<char> Commands;
        std::vector<std::uint8_t> Addresses;
    } cases[] = {
        {{}, {}, {}},
        {{0, 1}, {'z', 'A', 'B', 'B'}, Bytes({'z', 0, 'A', 0, 0})},
        {{0, 2}, {'z', 'A', 'B', 'A', 'B'}, Bytes({'A', 0x00, 0x80, 'B'})},
        {{5}, {'z', 'A', 'A', 'B'}, Bytes({'A', 0x01, 0x40, 'B'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Blocks));
        TOpenSmartRig rig("AT90S2313");
        THexList image = rig.FlashBuffer();
        for (const std::uint32_t block : c.Blocks)
            image.SetValue(block * 64 + 7, 0x00);
        rig.Driver->ProgramFlash(image);
        EXPECT_EQ(rig.AfterStart(), c.Commands);
        EXPECT_TRUE(Contains(rig.Received(), c.Addresses));
        EXPECT_EQ(rig.Chip.Flash(), Contents(image));
        for (const std::uint32_t block : c.Blocks)
            EXPECT_NE(std::find(rig.Progress.begin(), rig.Progress.end(),
                                std::pair<std::int32_t, std::int32_t>((block + 1) * 64, 2048)),
                      rig.Progress.end());
    }
}

TEST(SmartFlash, PagedWritingSendsOnePageCommandOverThePagesWithData) {
    TOpenSmartRig rig("ATmega128");
    THexList image = rig.FlashBuffer();
    rig.Driver->ProgramFlash(image);
    EXPECT_EQ(rig.AfterStart(), std::vector<char>{});

    rig.Programmer.ClearRecords();
    rig.Progress.clear();
    image.SetValue(5 * 256 + 1, 0x11);
    image.SetValue(511 * 256 + 255, 0x22);
    rig.Driver->ProgramFlash(image);
    EXPECT_EQ(rig.AfterStart(), std::vector<char>{'Q'});
    std::vector<std::uint8_t> page(256, 0xFF);
    page[1] = 0x11;
    EXPECT_TRUE(Contains(rig.Received(), Joined({Bytes({'Q', 2, 0, 0, 0, 5}), page})));
    EXPECT_EQ(rig.Chip.Flash(), Contents(image));
    ASSERT_EQ(rig.Progress.size(), 513u);
    EXPECT_EQ(rig.Progress.front(), std::make_pair(0, 2));
    EXPECT_EQ(rig.Progress.back(), std::make_pair(512, 2));
}

TEST(SmartFlash, TheUpperHalfOf256KGoesInASecondPageCommandBehindExtendedAddressOne) {
    TOpenSmartRig rig("ATmega2560");
    THexList image = rig.FlashBuffer();
    image.SetValue(0x300, 0x33);
    image.SetValue(0x20000, 0x44);
    image.SetValue(0x3FFFF, 0x55);
    rig.Driver->ProgramFlash(image);
    EXPECT_EQ(rig.AfterStart(), (std::vector<char>{'I', 'I', 'I', 'I', 'Q', 'I', 'I', 'I', 'I', 'Q'}));
    std::vector<std::uint8_t> first(256, 0xFF);
    first[0] = 0x44;
    // Page numbers start again at 0; 256-byte pages send 0 as their size.
    EXPECT_TRUE(Contains(rig.Received(), Joined({Bytes({'I', 0x4D, 'I', 0x00, 'I', 0x01, 'I', 0x00}),
                                                 Bytes({'Q', 2, 0, 0, 0, 0}), first})));
    EXPECT_TRUE(
        Contains(rig.Received(), Bytes({'I', 0x4D, 'I', 0x00, 'I', 0x00, 'I', 0x00, 'Q', 1, 0, 0, 0, 3})));
    EXPECT_EQ(rig.Chip.Flash(), Contents(image));
    ASSERT_EQ(rig.Progress.size(), 2u + 1024u);
    EXPECT_EQ(rig.Progress[0], std::make_pair(0, 1));
    EXPECT_EQ(rig.Progress[512], std::make_pair(512, 1));
    EXPECT_EQ(rig.Progress[513], std::make_pair(512, 1024));
    EXPECT_EQ(rig.Progress.back(), std::make_pair(1024, 1024));
    EXPECT_TRUE(rig.Chip.Violations().empty());
}

TEST(SmartFlash, ADeviceWithoutAPageSizeIsRefusedBeforeAnythingIsSent) {
    TSmartRig rig("ATmega128");
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(
        std::make_unique<TDeviceOptions>(SmartKind, dfFlashPaged | dfEEPROMPaged | dfProgEnableEcho, nullptr,
                                         nullptr, nullptr, nullptr, TTimings(9, 5, 9)));
    TDevice pageless("PAGELESS", SmartKind, 0, 0x20000, 4096, std::move(options));
    pageless.AddSignatures({"1E9702"});
    rig.Driver->SetDevice(&pageless);
    rig.Open();
    THexList flash = rig.Sized(0x20000);
    flash.SetValue(0, 0);
    THexList eeprom = rig.Sized(4096);
    eeprom.SetValue(0, 0);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ProgramFlash(flash); }),
              DriverError("The device has no flash page size"));
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ProgramEEPROM(eeprom); }),
              DriverError("The device has no EEPROM page size"));
    EXPECT_TRUE(rig.Received().empty());
}

TEST(SmartFlash, AnAbortBetweenPagesLeavesTheProgrammerOutOfStepUntilTheReopen) {
    TOpenSmartRig rig("ATmega128");
    THexList image = rig.FlashBuffer();
    Fill(image, 256, [](std::uint32_t p) { return p < 10; });
    rig.Driver->SetOnProgress([](std::int32_t position, std::int32_t) {
        if (position == 3) throw EAbortOp("Operation Aborted");
    });
    EXPECT_THROW(rig.Driver->ProgramFlash(image), EAbortOp);
    // The next operation finds the programmer waiting for page bytes and reopens it.
    EXPECT_EQ(rig.Driver->ReadLockBits(), 0xFF);
    EXPECT_EQ(rig.Programmer.Restarts(), 2);
}

// ---- reading and verifying ----

TEST(SmartVerify, FlashMarksEveryDifferenceAndLogsTheFirstThousand) {
    TOpenSmartRig rig("ATmega128");
    std::fill(rig.Chip.Flash().begin(), rig.Chip.Flash().begin() + 1500, 0x00);
    THexList image = rig.FlashBuffer();
    EXPECT_EQ(RaisedBy([&] { rig.Driver->VerifyFlash(image, true); }),
              (TRaised{"EVerifyError", "Flash: Verification Failed", ""}));
    std::uint32_t failed = 0;
    for (std::uint32_t a = 0; a < image.Size(); ++a)
        failed += image.GetStatus(a) == ps_failed;
    EXPECT_EQ(failed, 1500u);
    EXPECT_EQ(image.GetStatus(1500), ps_verified);
    ASSERT_EQ(rig.Host.Log.size(), 1000u);
    EXPECT_EQ(rig.Host.Log[0], "Verify Failed at 0000h: Read 00h - Should have been FFh");
    EXPECT_EQ(rig.Host.Log[999], "Verify Failed at 03E7h: Read 00h - Should have been FFh");
    // Sixteen blocks of 8 KB, the whole flash.
    EXPECT_EQ(rig.AfterStart(), (std::vector<char>{'z', 'A', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b',
                                                   'b', 'b', 'b', 'b', 'b', 'b'}));
}

TEST(SmartVerify, AByteFlippedOnTheWayIsFoundAndReadAsSent) {
    const struct {
        char Letter;
        std::uint32_t Offset;
        std::uint32_t Address;
    } cases[] = {{'b', 100, 100}, {'g', 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Letter);
        TOpenSmartRig rig("ATmega128");
        PartialWrite = false;
        const bool flash = c.Letter == 'b';
        THexList expected = flash ? rig.FlashBuffer() : rig.EEPROMBuffer();
        rig.Firmware().FlipInAnswer(c.Letter, c.Offset, 0x10);
        const TRaised raised = RaisedBy([&] {
            flash ? rig.Driver->VerifyFlash(expected, true) : rig.Driver->VerifyEEPROM(expected, true);
        });
        EXPECT_EQ(raised.Kind, "EVerifyError");
        EXPECT_EQ(expected.GetStatus(c.Address), ps_failed);
        EXPECT_EQ(rig.Host.Log.size(), 1u);

        rig.Firmware().FlipInAnswer(c.Letter, c.Offset, 0x10);
        THexList read = flash ? rig.FlashBuffer() : rig.EEPROMBuffer();
        flash ? rig.Driver->ReadFlash(read) : rig.Driver->ReadEEPROM(read);
        EXPECT_EQ(read.GetValue(c.Address), 0xEF);
        EXPECT_EQ(read.GetValue(c.Address + 1), 0xFF);
    }
}

TEST(SmartVerify, EEPROMLogsEveryDifferenceAndWithSkippingComparesOnlyWrittenBytes) {
    TOpenSmartRig rig("ATmega128");
    std::fill(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().begin() + 1200, 0x00);
    THexList image = rig.EEPROMBuffer();
    for (std::uint32_t a = 0; a < 1200; ++a)
        image.SetValue(a, 0x01);
    PartialWrite = false;
    EXPECT_EQ(RaisedBy([&] { rig.Driver->VerifyEEPROM(image, true); }),
              (TRaised{"EVerifyError", "EEPROM: Verification Failed", ""}));
    EXPECT_EQ(rig.Host.Log.size(), 1200u);
    EXPECT_EQ(image.GetStatus(1200), ps_verified);

    // Skipping: the FFh bytes are neither compared nor marked.
    rig.Host.Log.clear();
    THexList sparse = rig.EEPROMBuffer();
    sparse.SetValue(2000, 0x00);
    rig.Chip.Eeprom()[2000] = 0x00;
    PartialWrite = true;
    rig.Driver->VerifyEEPROM(sparse, true);
    EXPECT_EQ(sparse.GetStatus(2000), ps_verified);
    EXPECT_EQ(sparse.GetStatus(0), ps_normal);
    EXPECT_TRUE(rig.Host.Log.empty());
}

TEST(SmartRead, RepliesThatWouldReachPastTheBufferAreRefusedBeforeTheyAreAsked) {
    TOpenSmartRig rig("ATmega128");
    rig.Chip.Flash()[0x1DFFF] = 0x12;
    THexList flash = rig.Sized(0x1F000);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ReadFlash(flash); }).Kind, "EISPException");
    EXPECT_EQ(CountOf(rig.AfterStart(), 'b'), 15u);
    EXPECT_EQ(flash.GetValue(0x1DFFF), 0x12);
    EXPECT_EQ(flash.GetValue(0x1E000), 0xFF);

    rig.Programmer.ClearRecords();
    THexList eeprom = rig.Sized(100);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ReadEEPROM(eeprom); }).Kind, "EISPException");
    EXPECT_EQ(CountOf(rig.AfterStart(), 'g'), 1u);
    EXPECT_EQ(eeprom.GetStatus(63), ps_read);
    EXPECT_EQ(eeprom.GetStatus(64), ps_normal);
}

// ---- EEPROM writing ----

TEST(SmartEEPROM, BlocksFollowThePagingAndSkippingLeavesBlankBlocksOut) {
    const struct {
        const char* Device;
        bool Partial;
        int Count; // blocks announced by "G"
        int Block;
    } cases[] = {
        {"AT90S2313", false, 8, 16}, // every 16-byte block of 128 bytes
        {"ATmega128", true, 2, 16},
        {"ATmega2560", true, 2, 8}, // its 8-byte pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Device) + (c.Partial ? " skipping" : ""));
        TOpenSmartRig rig(c.Device);
        std::fill(rig.Chip.Eeprom().begin(), rig.Chip.Eeprom().end(), 0x77);
        PartialWrite = c.Partial;
        THexList image = rig.EEPROMBuffer();
        image.SetValue(0x21, 0x01);
        image.SetValue(0x70, 0x02);
        rig.Driver->ProgramEEPROM(image);
        EXPECT_TRUE(Contains(rig.Received(), Bytes({'G', 0, c.Count})));
        const int start = 0x21 / c.Block * c.Block;
        std::vector<std::uint8_t> block(static_cast<std::size_t>(c.Block), 0xFF);
        block[static_cast<std::size_t>(0x21 - start)] = 0x01;
        EXPECT_TRUE(Contains(rig.Received(), Joined({Bytes({0x00, start, c.Block}), block})));
        if (c.Partial) {
            // Only the two blocks with data were written, each whole.
            EXPECT_EQ(rig.Chip.Eeprom()[0], 0x77);
            EXPECT_EQ(rig.Chip.Eeprom()[0x20], 0xFF);
            EXPECT_EQ(rig.Chip.Eeprom()[0x21], 0x01);
            EXPECT_EQ(rig.Chip.Eeprom()[0x70], 0x02);
            EXPECT_EQ(rig.Chip.Eeprom()[0x80], 0x77);
        } else {
            EXPECT_EQ(rig.Chip.Eeprom(), Contents(image));
        }
    }
}

TEST(SmartEEPROM, AnEmptyBufferWithSkippingIsRefusedBeforeAnythingIsSent) {
    TOpenSmartRig rig("ATmega128");
    PartialWrite = true;
    THexList image = rig.EEPROMBuffer();
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ProgramEEPROM(image); }), DriverError("EEPROM buffer is empty"));
    EXPECT_TRUE(rig.Received().empty());
}

// ---- fuses and lock bits ----

TEST(SmartFuses, CommandsCarryTheTemplatesBytes) {
    const struct {
        const char* Device;
        std::function<void(TSmartParallel&)> Call;
        std::vector<std::uint8_t> Command;
    } cases[] = {
        {"ATmega128", [](TSmartParallel& d) { d.ProgramFuses(0xE4, false); }, Bytes({'F', 0xAC, 0xA0, 0xE4})},
        {"ATmega128", [](TSmartParallel& d) { d.ReadFuses(false); }, Bytes({'f', 0x50, 0x00, 0xFF})},
        {"ATmega128", [](TSmartParallel& d) { d.ProgramFuses(0xFD, true); }, Bytes({'F', 0xAC, 0xA4, 0xFD})},
        {"ATmega128", [](TSmartParallel& d) { d.ReadFuses(true); }, Bytes({'f', 0x50, 0x08, 0xFF})},
        {"ATmega128", [](TSmartParallel& d) { d.ProgramHighFuses(0x89); }, Bytes({'F', 0xAC, 0xA8, 0x89})},
        {"ATmega128", [](TSmartParallel& d) { d.ReadHighFuses(); }, Bytes({'f', 0x58, 0x08, 0xFF})},
        {"ATmega128", [](TSmartParallel& d) { d.ProgramLockBits(0xFC); }, Bytes({'L', 0xE0, 0xFC})},
        {"ATmega128", [](TSmartParallel& d) { d.ReadLockBits(); }, Bytes({'l'})},
        {"ATmega128", [](TSmartParallel& d) { d.ReadCalibrationByte(); }, Bytes({'K'})},
        // The value in the second byte; "XX" is FFh in a fuse write and 00h in a lock write.
        {"ATmega103", [](TSmartParallel& d) { d.ProgramFuses(0xBE, false); }, Bytes({'F', 0xAC, 0xBE, 0xFF})},
        {"ATmega103", [](TSmartParallel& d) { d.ReadFuses(false); }, Bytes({'f', 0x50, 0xFF, 0xFF})},
        {"AT90S2313", [](TSmartParallel& d) { d.ProgramLockBits(0xF9); }, Bytes({'L', 0xF9, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Command));
        TOpenSmartRig rig(c.Device);
        c.Call(*rig.Driver);
        EXPECT_TRUE(Contains(rig.Received(), c.Command));
        EXPECT_TRUE(rig.Chip.Violations().empty());
    }
}

TEST(SmartFuses, ReadBackIsComparedOnlyWhereTheLayoutsAgree) {
    // ATmega128's high fuse reads as it is written; a flipped answer fails the write.
    TOpenSmartRig rig("ATmega128");
    rig.Firmware().FlipInAnswer('f', 0, 0x01);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ProgramHighFuses(0x89); }),
              (TRaised{"EVerifyError", "High Fuse: Verification Failed", ""}));
    rig.Firmware().FlipInAnswer('f', 0, 0x01);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ProgramFuses(0xE4, false); }),
              (TRaised{"EVerifyError", "Low Fuses: Verification Failed", ""}));

    // ATmega103's low fuse reads back in another layout: written without comparison.
    TOpenSmartRig mega103("ATmega103");
    mega103.Driver->ProgramFuses(0xBE, false);
    EXPECT_EQ(mega103.Driver->ReadFuses(false), 0xDE);
}

TEST(SmartFuses, ADeviceWithoutLockDescriptionGetsThePlainLockWrite) {
    TSmartRig rig("ATmega128");
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(std::make_unique<TDeviceOptions>(SmartKind, dfProgEnableEcho, nullptr, nullptr, nullptr,
                                                       nullptr, TTimings(9, 5, 9)));
    TDevice plain("PLAIN", SmartKind, 0, 0x20000, 4096, std::move(options));
    plain.AddSignatures({"1E9702"});
    rig.Driver->SetDevice(&plain);
    rig.Open();
    rig.Driver->ProgramLockBits(0xFC);
    EXPECT_TRUE(Contains(rig.Received(), Bytes({'L', 0xFC, 0xFF})));
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ReadFuses(false); }),
              DriverError("The device has no instruction for this fuse byte"));
}

TEST(SmartFuses, SlowCommandsRunBetweenSlowAndNormalParameters) {
    TOpenSmartRig rig("ATmega128");
    std::string text;
    rig.Driver->ReadCalibrationBytes(2, text);
    EXPECT_EQ(text, "A5A9");
    const std::vector<std::uint8_t>& stream = rig.Received();
    const std::vector<std::uint8_t> slow = Bytes({'O', 0x15, 0x02, 4});
    const std::vector<std::uint8_t> normal = Bytes({'O', 0x15, 0x02, 0});
    const auto slowAt = std::search(stream.begin(), stream.end(), slow.begin(), slow.end());
    const std::vector<std::uint8_t> second = Bytes({'I', 0x38, 'I', 0x00, 'I', 0x01, 'I', 0xFF});
    const auto readAt = std::search(stream.begin(), stream.end(), second.begin(), second.end());
    const auto normalAt = std::find_end(stream.begin(), stream.end(), normal.begin(), normal.end());
    EXPECT_LT(slowAt, readAt);
    EXPECT_LT(readAt, normalAt);
    EXPECT_EQ(normalAt + 7, stream.end()); // then only "X"
}

} // namespace
