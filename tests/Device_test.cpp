#include "model/CommandTemplate.h"
#include "model/Device.h"
#include "model/FuseLetters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::unique_ptr<TDeviceOptions> Option(ProgrammerKind mask, std::uint32_t features, TTimings timings) {
    return std::make_unique<TDeviceOptions>(mask, features, nullptr, nullptr, nullptr, nullptr, timings);
}

std::unique_ptr<TDevice> Device(const std::string& name, ProgrammerKind kinds,
                                std::vector<std::unique_ptr<TDeviceOptions>> options) {
    return std::make_unique<TDevice>(name, kinds, 1, 1024, 64, std::move(options));
}

std::vector<std::unique_ptr<TDeviceOptions>> Options(std::unique_ptr<TDeviceOptions> a,
                                                     std::unique_ptr<TDeviceOptions> b = nullptr,
                                                     std::unique_ptr<TDeviceOptions> c = nullptr) {
    std::vector<std::unique_ptr<TDeviceOptions>> v;
    for (auto* o : {&a, &b, &c})
        if (*o) v.push_back(std::move(*o));
    return v;
}

} // namespace

TEST(Device, ArgumentOrdersDifferFromFieldOrder) {
    const TTimings t(1, 2, 3); // erase, flash, EEPROM
    EXPECT_EQ(t.EraseDelay, 1);
    EXPECT_EQ(t.FlashDelay, 2);
    EXPECT_EQ(t.EEPROMDelay, 3);

    const THighFuses f("wl", "rl", "wt", "rt", "def"); // write layout, read layout, templates, default
    EXPECT_EQ(f.WriteLayout, "wl");
    EXPECT_EQ(f.ReadLayout, "rl");
    EXPECT_EQ(f.WriteTemplate, "wt");
    EXPECT_EQ(f.ReadTemplate, "rt");
    EXPECT_EQ(f.Default, "def");

    const TDevice d("X", 0x02, 4, 8192, 512, Options(Option(0x02, 0, t)));
    EXPECT_EQ(d.CalibrationBytes, 4);
    EXPECT_EQ(d.FlashSize, 8192);
    EXPECT_EQ(d.EEPROMSize, 512);
    EXPECT_EQ(d.FuseFormCreator, TFuseFormClass::TBaseFuseForm);
    EXPECT_EQ(d.BootSizeText, "");
    EXPECT_EQ(d.FlashPageSize, 0);
    EXPECT_THROW(TDevice("Y", 0x02, 0, 1, 1, {}), std::invalid_argument);
}

TEST(Device, DefaultsComeFromFirstOptionEvenWithEmptyMask) {
    const TDevice d("T12", 0x56, 1, 1024, 64,
                    Options(Option(0x00, dfDataPolling, TTimings(7, 4, 7)),
                            Option(0x56, dfHighFuse, TTimings(50, 5, 5))));
    EXPECT_EQ(d.DefaultEraseDelay, 7);
    EXPECT_EQ(d.DefaultFlashDelay, 4);
    EXPECT_EQ(d.DefaultEEPROMDelay, 7);
    ASSERT_NE(d.GetOptions(0x02), nullptr);
    EXPECT_EQ(d.GetOptions(0x02)->Timings.EraseDelay, 50);
    // The empty-mask option answers no kind, not even the full set.
    EXPECT_EQ(d.GetOptions(0xFF), d.Options[1].get());
    EXPECT_FALSE(d.HasFeature(0x02, dfDataPolling));
}

TEST(Device, GetOptionsTakesLastSharedBit) {
    const TDevice d("D", 0x47, 0, 1, 1,
                    Options(Option(0x46, 0x01, TTimings(1, 1, 1)), Option(0x03, 0x02, TTimings(2, 2, 2)),
                            Option(0x10, 0x04, TTimings(3, 3, 3))));
    struct Case {
        ProgrammerKind kind;
        int option;
    };
    const Case cases[] = {{0x02, 1}, {0x0A, 1}, {0x04, 0},  {0x40, 0},  {0x01, 1},
                          {0x50, 2}, {0x18, 2}, {0x08, -1}, {0x00, -1}, {0x80, -1}};
    for (const Case& c : cases) {
        const TDeviceOptions* want =
            c.option < 0 ? nullptr : d.Options[static_cast<std::size_t>(c.option)].get();
        EXPECT_EQ(d.GetOptions(c.kind), want) << int{c.kind};
    }
    const TDevice single("S", 0x46, 0, 1, 1, Options(Option(0x46, 0, TTimings(1, 1, 1))));
    EXPECT_EQ(single.GetOptions(0x0A), single.Options[0].get());
}

TEST(Device, HasFeatureWantsAnyBit) {
    const TDevice d("D", 0x02, 0, 1, 1, Options(Option(0x02, dfHighFuse | dfDataPolling, TTimings(1, 1, 1))));
    EXPECT_TRUE(d.HasFeature(0x02, dfExtendedFuse | dfHighFuse));
    EXPECT_TRUE(d.HasFeature(0x02, dfHighFuse));
    EXPECT_FALSE(d.HasFeature(0x02, dfExtendedFuse));
    EXPECT_FALSE(d.HasFeature(0x02, 0));
    EXPECT_FALSE(d.HasFeature(0x01, dfHighFuse)); // no option for that kind
}

TEST(Device, Signatures) {
    TDevice d("D", 0x02, 0, 1, 1, Options(Option(0x02, 0, TTimings(1, 1, 1))));
    EXPECT_EQ(d.SignaturesText(), "");
    EXPECT_FALSE(d.HasSignature(""));
    d.AddSignatures({"1E920A", "1E9205"});
    d.AddSignatures({"1E0101"});
    EXPECT_EQ(d.SignaturesText(), "1E920A - 1E9205 - 1E0101");
    EXPECT_TRUE(d.HasSignature("1E9205"));
    EXPECT_FALSE(d.HasSignature("1e9205"));
    EXPECT_FALSE(d.HasSignature("1E92"));
}

TEST(DeviceList, LookupsAndTieBreaks) {
    TDeviceList list;
    EXPECT_EQ(list.FindFirstForKind(0x02), nullptr);
    EXPECT_THROW(list.Last(), std::out_of_range);
    const auto opt = [] { return Options(Option(0xFF, 0, TTimings(1, 1, 1))); };
    list.Add(Device("beta", 0x04, opt()));
    list.Add(Device("Alpha", 0x06, opt()));
    list.Add(Device("ALPHA", 0x02, opt()));
    list.Add(Device("gamma", 0x01, opt()));
    list.Add(Device("alpha", 0x01, opt()));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(&list.Last(), &list.GetItem(4));

    EXPECT_EQ(list.FindFirstForKind(0x02), &list.GetItem(1));
    EXPECT_EQ(list.FindFirstForKind(0x05), &list.GetItem(0));
    EXPECT_EQ(list.FindFirstForKind(0x80), nullptr);

    EXPECT_EQ(list.FindByName("alpha", 0x02), &list.GetItem(2)); // the last match
    EXPECT_EQ(list.FindByName("ALPHA", 0x04), &list.GetItem(1));
    EXPECT_EQ(list.FindByName("alpha", 0x01), &list.GetItem(4));
    EXPECT_EQ(list.FindByName("gamma", 0x02), nullptr);
    EXPECT_EQ(list.FindByName("alph", 0x02), nullptr);

    // Sorted ignoring case; equal names keep their list order.
    EXPECT_EQ(list.NamesForKind(0x02), (std::vector<std::string>{"Alpha", "ALPHA"}));
    EXPECT_EQ(list.NamesForKind(0x07),
              (std::vector<std::string>{"Alpha", "ALPHA", "alpha", "beta", "gamma"}));
    EXPECT_TRUE(list.NamesForKind(0x80).empty());
}

TEST(DeviceList, GetItemOutsideTheListRaises) {
    TDeviceList list;
    EXPECT_THROW(list.GetItem(0), std::out_of_range);
    list.Add(Device("A", 0x02, Options(Option(0x02, 0, TTimings(1, 1, 1)))));
    EXPECT_NO_THROW(list.GetItem(0));
    EXPECT_THROW(list.GetItem(1), std::out_of_range);
    EXPECT_THROW(list.GetItem(-1), std::out_of_range);
}

TEST(FuseLayout, BitOfLetterIsAtItsFirstPosition) {
    struct Case {
        const char* value;
        const char* layout;
        char letter;
        char bit;
    };
    const Case cases[] = {
        {"10111101", "xxXXXXUT", 'X', '1'}, // positions 3..6: the first (bit 5) counts
        {"11011111", "xxXXXXUT", 'X', '0'},
        {"11111101", "xxXXXXUT", 'T', '1'},
        {"11111101", "xxXXXXUT", 'U', '0'},
        {"11111111", "11111UT1", 'V', '0'}, // a missing letter reads as programmed
        {"1111", "11111UT1", 'T', '0'},     // a value too short for the position
        {"01010010", "IHKDFCBA", 'I', '0'},
        {"01010010", "IHKDFCBA", 'H', '1'},
        {"11111111", "111111$+", 'x', '0'},
        {"01100010", "efSRFCBA", 'E', '0'}, // letters are case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutBit(c.value, c.layout, c.letter), c.bit) << c.layout << c.letter;
    EXPECT_EQ(LayoutPosition("xxXXXXUT", 'X'), 2);
    EXPECT_EQ(LayoutPosition("xxXXXXUT", 'Y'), -1);
}

TEST(FuseLayout, DictionaryHas44DistinctLetters) {
    std::string letters;
    for (const TFuseInfoList& info : FuseInfoTable) {
        EXPECT_EQ(letters.find(info.Letter), std::string::npos) << info.Letter;
        letters += info.Letter;
    }
    EXPECT_EQ(letters, "ABCDFGHIJKLMNOPQRSTUVWXYZ!$+abcdefghijklmnop");
    ASSERT_NE(FindFuseInfo('X'), nullptr);
    EXPECT_STREQ(FindFuseInfo('X')->Fuse, "LB5");
    EXPECT_STREQ(FindFuseInfo('!')->Fuse, "CKOPT");
    EXPECT_STREQ(FindFuseInfo('p')->Description, "Hardware Boot Enable");
    EXPECT_STREQ(FindFuseInfo('D')->Description,
                 "Used to select pin 1 function as either I/O or RESET.  Note: Setting Reset pin to I/O will "
                 "disable further low voltage programming");
    EXPECT_EQ(FindFuseInfo('E'), nullptr);
    EXPECT_EQ(FindFuseInfo('x'), nullptr);
    EXPECT_EQ(FindFuseInfo('1'), nullptr);
}

// "XX" is a byte the data sheets leave don't care or print as $00: 00h goes out.
TEST(CommandTemplate, Bytes) {
    struct Case {
        const char* tpl;
        std::uint8_t value;
        TInstruction bytes;
        int position;
    };
    const Case cases[] = {
        {"ACA0XX??", 0x62, {0xAC, 0xA0, 0x00, 0x62}, 3},
        {"ACA0XX??", 0xE1, {0xAC, 0xA0, 0x00, 0xE1}, 3},
        {"5000XX??", 0xFF, {0x50, 0x00, 0x00, 0xFF}, 3},
        {"AC??XXXX", 0xFD, {0xAC, 0xFD, 0x00, 0x00}, 1},
        {"58XXXX??", 0xFF, {0x58, 0x00, 0x00, 0xFF}, 3},
        {"acffxx??", 0x3C, {0xAC, 0xFF, 0x00, 0x3C}, 3}, // lower-case hex is hex, "xx" is not hex: 00h
        {"AC?XXX??", 0x01, {0xAC, 0x00, 0x00, 0x01}, 3}, // "?X" spells no byte: 00h
        {"ACA0", 0x01, {0xAC, 0xA0, 0x00, 0x00}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplateBytes(c.tpl, c.value), c.bytes) << c.tpl;
        EXPECT_EQ(TemplateValuePosition(c.tpl), c.position) << c.tpl;
    }
}
