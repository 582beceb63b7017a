#include "model/CommandTemplate.h"
#include "model/Device.h"
#include "model/FuseLetters.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const TDeviceList& Devices() {
    CreateDeviceList();
    return *DeviceList;
}

const TDevice& Named(const char* name) {
    for (int i = 0; i < Devices().Count(); ++i)
        if (Devices().GetItem(i).Name == name) return Devices().GetItem(i);
    throw std::out_of_range(name);
}

const TDevice* FirstWithSignature(const std::string& signature) {
    for (int i = 0; i < Devices().Count(); ++i)
        if (Devices().GetItem(i).HasSignature(signature)) return &Devices().GetItem(i);
    return nullptr;
}

struct TFuseSlot {
    const char* what;
    const TFuseOptions* fuse;
};

std::vector<TFuseSlot> Slots(const TDeviceOptions& o) {
    return {{"low", o.LowFuses.get()},
            {"lock", o.LockBits.get()},
            {"ext", o.ExtFuses.get()},
            {"high", o.HighFuses.get()}};
}

bool IsUpperHexPair(std::string_view pair) {
    for (char c : pair)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Eight characters, each pair "XX", "??" or upper-case hex; exactly one "??".
::testing::AssertionResult TemplateParses(const std::string& tpl) {
    if (tpl.size() != 8) return ::testing::AssertionFailure() << tpl << " is not 8 characters";
    int values = 0;
    for (std::size_t i = 0; i < 8; i += 2) {
        const std::string_view pair = std::string_view(tpl).substr(i, 2);
        if (pair == "??")
            ++values;
        else if (pair != "XX" && !IsUpperHexPair(pair))
            return ::testing::AssertionFailure() << tpl << ": bad pair " << pair;
    }
    if (values != 1) return ::testing::AssertionFailure() << tpl << " has " << values << " value pairs";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(DeviceTable, OrderAndKindOffers) {
    ASSERT_EQ(Devices().Count(), 75);
    EXPECT_EQ(Devices().GetItem(0).Name, "ATtiny12");
    EXPECT_EQ(Devices().GetItem(4).Name, "ATtiny28");
    EXPECT_EQ(Devices().GetItem(56).Name, "ATmega406");
    EXPECT_EQ(Devices().GetItem(74).Name, "ATmega1284p");
    EXPECT_EQ(Devices().FindFirstForKind(0x02)->Name, "ATtiny12");

    const std::vector<std::string> names = Devices().NamesForKind(0x02);
    ASSERT_EQ(names.size(), 72u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"AT90CAN128", "AT90CAN32", "AT90CAN64", "AT90PWM2/3"}));
    const std::set<std::string> offered(names.begin(), names.end());
    for (int i = 0; i < Devices().Count(); ++i) {
        const std::string& name = Devices().GetItem(i).Name;
        const bool excluded = name == "ATtiny28" || name == "AT90S2333" || name == "ATmega406";
        EXPECT_EQ(offered.count(name), excluded ? 0u : 1u) << name;
    }

    EXPECT_EQ(Devices().FindByName("atmega128", 0x02), &Named("ATmega128"));
    EXPECT_EQ(Devices().FindByName("ATmega406", 0x02), nullptr);
    EXPECT_EQ(Devices().FindByName("ATmega406", 0x01), &Named("ATmega406"));
    EXPECT_EQ(Devices().FindByName("AT90S2333", 0x02), nullptr);
    // AT90S2333 is not offered to 02h although its live option's mask holds the bit.
    EXPECT_NE(Named("AT90S2333").GetOptions(0x02), nullptr);
}

// A test that puts a list of its own in place and then clears the global gets the table back whole.
TEST(DeviceTable, IsBuiltOnceWhateverBecameOfTheGlobal) {
    CreateDeviceList();
    const TDeviceList* built = DeviceList;
    DeviceList = nullptr;
    CreateDeviceList();
    EXPECT_EQ(DeviceList, built);
    EXPECT_EQ(DeviceList->Count(), 75);
}

TEST(DeviceTable, Signatures) {
    EXPECT_EQ(Named("ATmega48").SignaturesText(), "1E920A - 1E9205");
    EXPECT_EQ(Named("ATmega128").SignaturesText(), "1E9702");
    EXPECT_FALSE(Named("ATmega128").HasSignature("1e9702"));
    EXPECT_EQ(Named("ATmega103").Signatures, (std::vector<std::string>{"1E9701", "1E0101"}));
    for (const char* name : {"ATmega48", "ATmega88", "ATmega168", "ATmega328"})
        EXPECT_EQ(Named(name).Signatures.size(), 2u) << name;
    EXPECT_EQ(Named("ATtiny84").SignaturesText(), "1E930C");

    // Signatures shared by two devices: the first in table order wins a first-match lookup.
    EXPECT_EQ(FirstWithSignature("1E9103"), &Named("ATtiny22"));
    EXPECT_EQ(FirstWithSignature("1E9301"), &Named("AT90S8515"));
    EXPECT_EQ(FirstWithSignature("1E9404"), &Named("ATmega162"));
    std::multiset<std::string> all;
    for (int i = 0; i < Devices().Count(); ++i) {
        const TDevice& d = Devices().GetItem(i);
        EXPECT_FALSE(d.Signatures.empty()) << d.Name;
        for (const std::string& s : d.Signatures) {
            EXPECT_EQ(s.size(), 6u) << d.Name;
            EXPECT_TRUE(IsUpperHexPair(s)) << d.Name << " " << s;
            all.insert(s);
        }
    }
    std::set<std::string> shared;
    for (const std::string& s : all)
        if (all.count(s) > 1) shared.insert(s);
    EXPECT_EQ(shared, (std::set<std::string>{"1E9103", "1E9301", "1E9404"}));
}

TEST(DeviceTable, OptionsAndDefaultDelays) {
    const std::set<std::string> withEmptyFirst = {"ATtiny12",  "ATtiny15",  "ATtiny22", "AT90S2323",
                                                  "AT90S2343", "AT90S2333", "AT90S4433"};
    for (int i = 0; i < Devices().Count(); ++i) {
        const TDevice& d = Devices().GetItem(i);
        const TDeviceOptions& first = *d.Options.front();
        EXPECT_EQ(d.DefaultEraseDelay, first.Timings.EraseDelay) << d.Name;
        EXPECT_EQ(d.DefaultFlashDelay, first.Timings.FlashDelay) << d.Name;
        EXPECT_EQ(d.DefaultEEPROMDelay, first.Timings.EEPROMDelay) << d.Name;
        if (d.Name == "ATtiny28") {
            ASSERT_EQ(d.Options.size(), 1u);
            EXPECT_EQ(first.KindMask, 0);
            EXPECT_EQ(d.GetOptions(0xFF), nullptr);
            continue;
        }
        const std::size_t live = withEmptyFirst.count(d.Name) ? 1 : 0;
        ASSERT_EQ(d.Options.size(), live + 1) << d.Name;
        if (live) {
            EXPECT_EQ(first.KindMask, 0) << d.Name;
            EXPECT_EQ(first.Features, 0u) << d.Name;
        }
        EXPECT_NE(d.Options[live]->KindMask, 0) << d.Name;
        EXPECT_EQ(d.GetOptions(0xFF), d.Options[live].get()) << d.Name;
        if (d.Kinds & 0x02) {
            EXPECT_NE(d.GetOptions(0x02), nullptr) << d.Name;
        }
    }
    const TDevice& t12 = Named("ATtiny12");
    EXPECT_EQ(t12.DefaultEraseDelay, 7);
    EXPECT_EQ(t12.DefaultFlashDelay, 4);
    EXPECT_EQ(t12.DefaultEEPROMDelay, 7);
    EXPECT_EQ(t12.GetOptions(0x02), t12.Options[1].get());
    EXPECT_EQ(t12.GetOptions(0x02)->Timings.EraseDelay, 50);
    EXPECT_EQ(t12.GetOptions(0x02)->Timings.FlashDelay, 5);
    EXPECT_EQ(Named("ATtiny28").DefaultEraseDelay, 50);
    EXPECT_EQ(Named("ATmega103").DefaultEraseDelay, 112);
}

TEST(DeviceTable, NoPollSets) {
    std::bitset<256> usual;
    usual.set(0x7F).set(0x80);
    for (int i = 0; i < Devices().Count(); ++i) {
        const TDevice& d = Devices().GetItem(i);
        for (const auto& o : d.Options) {
            std::bitset<256> want;
            if (o->KindMask == 0)
                want.reset();
            else if (d.Name == "AT90S1200")
                want.reset();
            else if (d.Name == "ATmega103")
                want = std::bitset<256>(usual).set(0xFF);
            else if (d.Name == "ATtiny12" || d.Name == "ATtiny15")
                want = std::bitset<256>().set(0xFF);
            else
                want = usual;
            EXPECT_EQ(o->NoPollValues, want) << d.Name;
        }
    }
}

TEST(DeviceTable, LayoutsUseDictionaryLettersAndKnownLengths) {
    for (int i = 0; i < Devices().Count(); ++i) {
        const TDevice& d = Devices().GetItem(i);
        for (const auto& o : d.Options) {
            for (const TFuseSlot& slot : Slots(*o)) {
                if (slot.fuse == nullptr) continue;
                const TFuseOptions& f = *slot.fuse;
                const std::string where = d.Name + " " + slot.what;
                const bool ext406 = d.Name == "ATmega406" && std::string(slot.what) == "ext";
                EXPECT_EQ(f.WriteLayout.size(), ext406 ? 0u : 8u) << where;
                EXPECT_EQ(f.ReadLayout.size(), ext406 ? 0u : 8u) << where;
                EXPECT_EQ(f.Default.size(), ext406 ? 0u : 8u) << where;
                for (char c : f.WriteLayout)
                    EXPECT_TRUE(c == '0' || c == '1' || FindFuseInfo(c) != nullptr)
                        << where << " '" << c << "'";
                for (char c : f.ReadLayout)
                    EXPECT_TRUE(c == '0' || c == '1' || c == 'x' || FindFuseInfo(c) != nullptr)
                        << where << " '" << c << "'";
                for (char c : f.Default)
                    EXPECT_TRUE(c == '0' || c == '1') << where;
            }
        }
    }
    // M161C and BODLEVEL2..0 are read back where they are written, bits 4..1.
    EXPECT_EQ(Named("ATmega162").GetOptions(0x02)->ExtFuses->ReadLayout, "xxxdihgx");
    EXPECT_EQ(Named("MIRVELM162").GetOptions(0x02)->ExtFuses->ReadLayout, "xxxdihgx");
    EXPECT_EQ(Named("ATmega48").GetOptions(0x02)->LockBits->ReadLayout, "xxXXXXUT");
}

TEST(DeviceTable, TemplatesParse) {
    for (int i = 0; i < Devices().Count(); ++i) {
        const TDevice& d = Devices().GetItem(i);
        for (const auto& o : d.Options)
            for (const TFuseSlot& slot : Slots(*o)) {
                if (slot.fuse == nullptr) continue;
                EXPECT_TRUE(TemplateParses(slot.fuse->WriteTemplate)) << d.Name << " " << slot.what;
                EXPECT_TRUE(TemplateParses(slot.fuse->ReadTemplate)) << d.Name << " " << slot.what;
                // The reply that holds the value is the fourth byte.
                EXPECT_EQ(TemplateValuePosition(slot.fuse->ReadTemplate), 3) << d.Name << " " << slot.what;
            }
        const TDeviceOptions* o = d.GetOptions(0xFF);
        if (o == nullptr) continue;
        if (o->ExtFuses) {
            EXPECT_EQ(o->ExtFuses->WriteTemplate, "ACA4XX??") << d.Name;
            EXPECT_EQ(o->ExtFuses->ReadTemplate, "5008XX??") << d.Name;
        }
        if (o->HighFuses) {
            EXPECT_EQ(o->HighFuses->WriteTemplate, "ACA8XX??") << d.Name;
            EXPECT_EQ(o->HighFuses->ReadTemplate, "5808XX??") << d.Name;
        }
    }
    // The lock value goes in the fourth byte after "$AC $E0 $00", or after "1010 1100 111x xxxx" with the
    // don't-care bits sent as 0, which is the same.
    const struct {
        const char* Name;
        TInstruction Write;
    } locks[] = {
        {"ATtiny26", {0xAC, 0xE0, 0x00, 0xFC}},   {"ATmega128", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega16", {0xAC, 0xE0, 0x00, 0xFC}},   {"ATtiny25", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATtiny84", {0xAC, 0xE0, 0x00, 0xFC}},   {"ATtiny861", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega325", {0xAC, 0xE0, 0x00, 0xFC}},  {"ATmega6450", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega2561", {0xAC, 0xE0, 0x00, 0xFC}}, {"ATmega328", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega6490", {0xAC, 0xE0, 0x00, 0xFC}}, {"ATmega1284p", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega169", {0xAC, 0xE0, 0x00, 0xFC}},  {"ATtiny2313", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega8", {0xAC, 0xE0, 0x00, 0xFC}},    {"ATmega162", {0xAC, 0xE0, 0x00, 0xFC}},
        {"ATmega165", {0xAC, 0xE0, 0x00, 0xFC}},  {"ATtiny13", {0xAC, 0xE0, 0x00, 0xFC}},
        {"AT90CAN128", {0xAC, 0xE0, 0x00, 0xFC}}, {"AT90USB162", {0xAC, 0xE0, 0x00, 0xFC}},
        {"AT90PWM316", {0xAC, 0xE0, 0x00, 0xFC}}, {"ATmega161", {0xAC, 0xE0, 0x00, 0xFC}},
    };
    for (const auto& l : locks) {
        const TLockBits& lock = *Named(l.Name).GetOptions(0x02)->LockBits;
        EXPECT_EQ(lock.ReadTemplate, "5800XX??") << l.Name;
        EXPECT_EQ(TemplateBytes(lock.WriteTemplate, 0xFC), l.Write) << l.Name;
        EXPECT_EQ(TemplateBytes(lock.ReadTemplate, 0xFF), (TInstruction{0x58, 0x00, 0x00, 0xFF})) << l.Name;
    }
}

TEST(DeviceTable, FeatureBitsMatchWhatTheOptionCarries) {
    for (int i = 0; i < Devices().Count(); ++i) {
        const TDevice& d = Devices().GetItem(i);
        const TDeviceOptions* o = d.GetOptions(0xFF);
        if (o == nullptr) continue;
        const auto has = [&](std::uint32_t bit) { return (o->Features & bit) != 0; };
        if (has(dfWriteLowFuse) || has(dfReadLowFuse)) {
            EXPECT_NE(o->LowFuses, nullptr) << d.Name;
        }
        if (has(dfWriteLockBits) || has(dfReadLockBits)) {
            EXPECT_NE(o->LockBits, nullptr) << d.Name;
        }
        if (has(dfExtendedFuse)) {
            EXPECT_NE(o->ExtFuses, nullptr) << d.Name;
        }
        if (has(dfHighFuse)) {
            EXPECT_NE(o->HighFuses, nullptr) << d.Name;
        }
        if (has(dfFlashPaged)) {
            EXPECT_GT(d.FlashPageSize, 0) << d.Name;
        }
        if (has(dfEEPROMPaged)) {
            EXPECT_GT(d.EEPROMPageSize, 0) << d.Name;
        }
        EXPECT_EQ(has(dfExtendedAddress), d.Name == "ATmega2560" || d.Name == "ATmega2561") << d.Name;
        EXPECT_FALSE(has(dfNoFlashWrite)) << d.Name;
        // Only these bits occur; 80h, 400h and 4000h are set by some rows and read by nothing.
        EXPECT_EQ(o->Features & ~0x3DEFFFu, 0u) << d.Name;
    }
    EXPECT_FALSE(Named("ATmega406").HasFeature(0x01, dfExtendedFuse));
    const TExtFuses& ext406 = *Named("ATmega406").GetOptions(0x01)->ExtFuses;
    EXPECT_EQ(ext406.WriteTemplate, "ACA4XX??");
    EXPECT_EQ(ext406.WriteLayout, "");
    EXPECT_EQ(ext406.Default, "");
    EXPECT_TRUE(Named("ATmega128").HasFeature(0x02, dfExtendedFuse | dfHighFuse));
}

TEST(DeviceTable, PagesAndTexts) {
    const TDevice& m128 = Named("ATmega128");
    EXPECT_EQ(m128.FuseFormCreator, TFuseFormClass::Tatmega128f);
    EXPECT_EQ(m128.FlashPageSize, 256);
    EXPECT_EQ(m128.EEPROMPageSize, 1);
    EXPECT_EQ(m128.CalibrationBytes, 4);
    EXPECT_EQ(m128.BODText, "");
    EXPECT_EQ(m128.BootSizeText.substr(0, 25), "11 : 512 Words - 4 Pages\r");
    EXPECT_EQ(Named("AT90S1200").FuseFormCreator, TFuseFormClass::TBaseFuseForm);
    EXPECT_EQ(Named("ATmega103").FuseFormCreator, TFuseFormClass::Tfmega103);
    EXPECT_EQ(Named("ATtiny12").FuseFormCreator, TFuseFormClass::Tftiny1011);
    EXPECT_EQ(Named("AT90S4433").FuseFormCreator, TFuseFormClass::Tftiny2);
    EXPECT_EQ(Named("AT90S8535").FuseFormCreator, TFuseFormClass::Tf8535tiny22);
    EXPECT_EQ(Named("ATmega161").FuseFormCreator, TFuseFormClass::Tfmega83163);
    EXPECT_EQ(Named("ATtiny22").ClockText, "");
    EXPECT_EQ(Named("ATmega162").BODText.substr(Named("ATmega162").BODText.size() - 2), "\r\n");
    EXPECT_EQ(Named("ATmega2560").FlashSize, 262144);
    EXPECT_EQ(Named("ATtiny28").EEPROMSize, 0);
}

// Facts the data sheets give and the table once had otherwise.
TEST(DeviceTable, DataSheetFacts) {
    // One calibration byte (2588B, 22.4).
    for (const char* name : {"ATtiny261", "ATtiny461", "ATtiny861"})
        EXPECT_EQ(Named(name).CalibrationBytes, 1) << name;
    // ATmega165PA and ATmega165A (8285E, Table 27-6).
    EXPECT_EQ(Named("ATmega165").SignaturesText(), "1E9407 - 1E9410");
    // "Read Lock and Fuse Bits ... 12Sx xxxR": lock bit 1 in bit 7 (1004D, Table 19).
    for (const char* name : {"AT90S2323", "AT90S2343", "ATtiny22"})
        EXPECT_EQ(Named(name).GetOptions(0x02)->LockBits->ReadLayout, "TUxxxxxx") << name;
    // Extended fuse bits 7..3 unused, BODLEVEL1..0 and RSTDISBL in bits 2..0 (2570N, Table 27-3).
    for (const char* name : {"ATmega325", "ATmega3250", "ATmega645", "ATmega6450"}) {
        const TExtFuses& ext = *Named(name).GetOptions(0x02)->ExtFuses;
        EXPECT_EQ(ext.WriteLayout, "11111hgD") << name;
        EXPECT_EQ(ext.ReadLayout, "xxxxxhgD") << name;
    }
    // $1E $91 $06 (the ATtiny22/22L data sheet, Signature Bytes) first; the AT90S2343's, which the
    // table gave it, stays.
    EXPECT_EQ(Named("ATtiny22").SignaturesText(), "1E9106 - 1E9103");
    // PSC2RB, PSC1RB, PSC0RB, PSCRV in bits 7..4, BOOTSZ1..0 and BOOTRST in bits 2..0, read as written;
    // BOOTSZ1..0 programmed at the factory (4317J, Table 25-4).
    const TExtFuses& pwm = *Named("AT90PWM2/3").GetOptions(0x02)->ExtFuses;
    EXPECT_EQ(pwm.ReadLayout, "lmno1PON");
    EXPECT_EQ(pwm.Default, "11111001");
}
