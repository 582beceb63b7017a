#include "fuses/CheckListBox.h"
#include "fuses/Classic4433FusePage.h"
#include "fuses/FuseFormFactory.h"
#include "fuses/Mega103FusePage.h"
#include "fuses/Mega161FusePage.h"
#include "fuses/RadioGroup.h"
#include "fuses/Tiny12FusePage.h"
#include "fuses/Tiny22FusePage.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"

#include "FusePageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Form = TFuseFormClass;

// The page as its class; a page of another class fails the test.
template <class T> T& As(TBaseFuseForm& page) {
    T* typed = qobject_cast<T*>(&page);
    if (typed == nullptr) throw std::logic_error(std::string("not a ") + T::staticMetaObject.className());
    return *typed;
}

// The page the window builds for a device, after its device switch.
std::unique_ptr<TBaseFuseForm> ShownPage(const TDevice& device, TFuseQuestions& questions) {
    std::unique_ptr<TBaseFuseForm> page(
        CreateFuseForm(device.FuseFormCreator, {nullptr, questions, device.Name}));
    ShowDevice(*page, device);
    return page;
}

// The controls of a page as one line: "Name=state", "!" after a disabled control, "Name~" for a hidden
// one. States: the selected entry (-1: none), 'x' or '.' for a check box, and for CKSEL each entry's
// digit with '+' when checked.
class TState {
public:
    TState& Add(const char* name, const QWidget* control, const std::string& state) {
        if (!Text.empty()) Text += ' ';
        Text += name;
        if (control->isHidden()) {
            Text += '~';
            return *this;
        }
        Text += '=' + state;
        if (!control->isEnabled()) Text += '!';
        return *this;
    }
    TState& Add(const char* name, const TRadioGroup* group) {
        return Add(name, group, std::to_string(group->ItemIndex()));
    }
    TState& Add(const char* name, const QComboBox* list) {
        return Add(name, list, std::to_string(list->currentIndex()));
    }
    TState& Add(const char* name, const QCheckBox* box) {
        return Add(name, box, box->isChecked() ? "x" : ".");
    }
    TState& Add(const char* name, const TCheckListBox* list) {
        std::string entries;
        for (int i = 0; i < list->Count(); ++i)
            entries += list->Text(i).back() + std::string(list->Checked(i) ? "+" : "");
        return Add(name, list, entries);
    }

    std::string Text;
};

std::string StateOf(TBaseFuseForm& page) {
    TState s;
    if (auto* p = qobject_cast<Tfmega103*>(&page)) s.Add("Startup", p->Startup).Add("EESAVE", p->EESAVE);
    if (auto* p = qobject_cast<Tftiny1011*>(&page))
        s.Add("SPIEN", p->SPIEN)
            .Add("BrownOut", p->BrownOut)
            .Add("BodLevel", p->BodLevel)
            .Add("ResetDisable", p->ResetDisable)
            .Add("StartUp", p->StartUp)
            .Add("INtCap", p->INtCap)
            .Add("Clock", p->ClockSource)
            .Add("CKSEL", p->CKSEL);
    if (auto* p = qobject_cast<Tf8535tiny22*>(&page))
        s.Add("RCEN", p->RCEN).Add("FSTRT", p->FSTRT).Add("SPIEN", p->SPIEN);
    if (auto* p = qobject_cast<Tfmega83163*>(&page)) {
        EXPECT_EQ(p->Label7->isHidden(), p->BootSize->isHidden());
        s.Add("BrownOut", p->BrownOut)
            .Add("BodLevel", p->BodLevel)
            .Add("ResetVector", p->ResetVector)
            .Add("BootSize", p->BootSize)
            .Add("JTAGEN", p->JTAGEN)
            .Add("EESAVE", p->EESAVE)
            .Add("OCDEN", p->OCDEN)
            .Add("SPIEN", p->SPIEN)
            .Add("Clock", p->ClockSource)
            .Add("CKSEL", p->CKSEL)
            .Add("Lock", p->SecuritySelector)
            .Add("B0", p->BootBlockB0)
            .Add("B1", p->BootBlockB1);
    }
    return s.Text;
}

enum class TByte { Low, High };

struct TFuseCase {
    Form Page;
    const char* Device; // shown first with its defaults, the way a device switch does
    TByte Byte;
    const char* Layout;
    const char* Value;
    const char* State;    // after the value is shown
    const char* Returned; // by the Get of that byte
};

// clang-format off
const TFuseCase FuseCases[] = {
    {Form::Tfmega103, "ATmega103", TByte::Low, "1011Q1SR", "11111111", "Startup=3 EESAVE=0", "10111111"},
    {Form::Tfmega103, "ATmega103", TByte::Low, "1011Q1SR", "11110100", "Startup=0 EESAVE=1", "10110100"},
    {Form::Tfmega103, "ATmega103", TByte::Low, "1011Q1SR", "11111110", "Startup=2 EESAVE=0", "10111110"},
    {Form::Tfmega103, "ATmega103", TByte::Low, "1011Q1SR", "00000001", "Startup=1 EESAVE=1", "10110101"},
    // Without the letters the controls grey out and keep what they showed.
    {Form::Tfmega103, "ATmega103", TByte::Low, "10111111", "00000000", "Startup=3! EESAVE=0!", "10111111"},

    {Form::Tftiny1011, "ATtiny12", TByte::Low, "IHKDFCBA", "01010010",
     "SPIEN=x BrownOut=0 BodLevel=1 ResetDisable=0 StartUp~ INtCap~ Clock=2 CKSEL=01+23!", "01010010"},
    {Form::Tftiny1011, "ATtiny12", TByte::Low, "IHKDFCBA", "10101101",
     "SPIEN=. BrownOut=1 BodLevel=0 ResetDisable=1 StartUp~ INtCap~ Clock=13 CKSEL=0+12+3+!", "10101101"},
    {Form::Tftiny1011, "ATtiny15", TByte::Low, "IHKD11BA", "11011100",
     "SPIEN=x BrownOut=0 BodLevel=0 ResetDisable=0 StartUp~ INtCap~ Clock=0 CKSEL=01!", "11011100"},
    {Form::Tftiny1011, "ATtiny15", TByte::Low, "IHKD11BA", "00100011",
     "SPIEN=. BrownOut=1 BodLevel=1 ResetDisable=1 StartUp~ INtCap~ Clock=3 CKSEL=0+1+!", "00101111"},
    // No 'D', 'H' or 'K': those controls grey out (SPIEN disappears) and return nothing.
    {Form::Tftiny1011, "ATtiny15", TByte::Low, "111111BA", "00000001",
     "SPIEN~ BrownOut=0! BodLevel=0! ResetDisable=0! StartUp~ INtCap~ Clock=1 CKSEL=0+1!", "11111101"},

    {Form::Tftiny2, "AT90S4433", TByte::Low, "101IHCBA", "10111010",
     "SPIEN~ BrownOut=0 BodLevel=0 ResetDisable~ StartUp~ INtCap~ Clock=2 CKSEL=01+2!", "10111010"},
    {Form::Tftiny2, "AT90S4433", TByte::Low, "101IHCBA", "01000101",
     "SPIEN~ BrownOut=1 BodLevel=1 ResetDisable~ StartUp~ INtCap~ Clock=5 CKSEL=0+12+!", "10100101"},

    {Form::Tf8535tiny22, "AT90S2323", TByte::Low, "1011111M", "11111110", "RCEN=-1! FSTRT=1 SPIEN=x!", "10111110"},
    {Form::Tf8535tiny22, "AT90S8535", TByte::Low, "1011111M", "11111111", "RCEN=-1! FSTRT=0 SPIEN=x!", "10111111"},
    {Form::Tf8535tiny22, "ATtiny22", TByte::Low, "1011111L", "11111110", "RCEN=1 FSTRT=-1! SPIEN=x!", "10111110"},
    {Form::Tf8535tiny22, "AT90S2343", TByte::Low, "1011111L", "01000001", "RCEN=0 FSTRT=-1! SPIEN=x!", "10111111"},

    {Form::Tfmega83163, "ATmega323", TByte::Low, "IH11FCBA", "11110010",
     "BrownOut=0 BodLevel=0 ResetVector=0 BootSize=0 JTAGEN=. EESAVE=. OCDEN=. SPIEN~ Clock=2 CKSEL=0+12+3+! "
     "Lock=0 B0=0 B1=0", "11110010"},
    {Form::Tfmega83163, "ATmega323", TByte::High, "GZ11QPON", "00110000",
     "BrownOut=0 BodLevel=0 ResetVector=1 BootSize=3 JTAGEN=x EESAVE=x OCDEN=x SPIEN~ Clock=2 CKSEL=0+12+3+! "
     "Lock=0 B0=0 B1=0", "00110000"},
    {Form::Tfmega83163, "ATmega323", TByte::High, "GZ11QPON", "10001101",
     "BrownOut=0 BodLevel=0 ResetVector=0 BootSize=1 JTAGEN=x EESAVE=. OCDEN=. SPIEN~ Clock=2 CKSEL=0+12+3+! "
     "Lock=0 B0=0 B1=0", "10111101"},
    {Form::Tfmega83163, "ATmega161", TByte::Low, "1N1IHCBA", "11011010",
     "BrownOut=0 BodLevel=0 ResetVector=0 BootSize~ JTAGEN~ EESAVE~ OCDEN~ SPIEN~ Clock=2 CKSEL=0+12+! "
     "Lock=0 B0=0 B1=0", "11111010"},
    {Form::Tfmega83163, "ATmega161", TByte::Low, "1N1IHCBA", "00000111",
     "BrownOut=1 BodLevel=1 ResetVector=1 BootSize~ JTAGEN~ EESAVE~ OCDEN~ SPIEN~ Clock=7 CKSEL=012! "
     "Lock=0 B0=0 B1=0", "10100111"},
    {Form::Tfmega83163, "ATmega163", TByte::Low, "IH11FCBA", "00001000",
     "BrownOut=1 BodLevel=1 ResetVector=0 BootSize=3 JTAGEN~ EESAVE~ OCDEN~ SPIEN~ Clock=8 CKSEL=0+1+2+3! "
     "Lock=0 B0=0 B1=0", "00111000"},
    {Form::Tfmega83163, "ATmega163", TByte::High, "11111PON", "00000110",
     "BrownOut=0 BodLevel=0 ResetVector=1 BootSize=0 JTAGEN~ EESAVE~ OCDEN~ SPIEN~ Clock=1 CKSEL=01+2+3+! "
     "Lock=0 B0=0 B1=0", "11111110"},
};
// clang-format on

TEST(OlderFusePages, EachValueShowsInTheControlsAndComesBack) {
    TScriptedQuestions questions;
    for (const TFuseCase& c : FuseCases) {
        SCOPED_TRACE(std::string(c.Device) + " " + c.Layout + " " + c.Value);
        const TDevice& device = Device(c.Device);
        ASSERT_EQ(device.FuseFormCreator, c.Page);
        const auto page = ShownPage(device, questions);
        if (c.Byte == TByte::Low) {
            page->SetFuses(c.Layout, c.Value);
            EXPECT_EQ(StateOf(*page), c.State);
            EXPECT_EQ(page->GetFuses(ForProgramming(true)), c.Returned);
            EXPECT_EQ(page->GetFuses(ForSaving), c.Returned);
        } else {
            page->SetHighFuses(c.Layout, c.Value);
            EXPECT_EQ(StateOf(*page), c.State);
            EXPECT_EQ(page->GetHighFuses(ForProgramming(true)), c.Returned);
        }
    }
    EXPECT_TRUE(questions.Asked.empty());
}

// Every byte value comes back as shown: the layout's fixed digits kept, each letter's bit from the value.
TEST(OlderFusePages, EveryValueOfEveryDeviceRoundTrips) {
    CreateDeviceList();
    TScriptedQuestions questions;
    int devices = 0;
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& device = DeviceList->GetItem(i);
        const TDeviceOptions* option = device.GetOptions(HalvexKind);
        if (option == nullptr || device.FuseFormCreator == Form::TBaseFuseForm ||
            device.FuseFormCreator == Form::Tatmega128f)
            continue;
        SCOPED_TRACE(device.Name);
        ++devices;
        const auto page = ShownPage(device, questions);
        const auto expected = [](const std::string& layout, const std::string& value) {
            std::string bits = layout;
            for (std::size_t k = 0; k < bits.size(); ++k)
                if (bits[k] != '0' && bits[k] != '1') bits[k] = value[k];
            return bits;
        };
        for (int v = 0; v < 256; ++v) {
            const std::string value = ByteToBinStr(static_cast<std::uint8_t>(v));
            page->SetFusesValue(value);
            ASSERT_EQ(page->GetFuses(ForSaving), expected(option->LowFuses->WriteLayout, value)) << value;
            if (option->Features & dfHighFuse) {
                page->SetHighFusesValue(value);
                ASSERT_EQ(page->GetHighFuses(ForSaving), expected(option->HighFuses->WriteLayout, value))
                    << value;
            }
        }
    }
    EXPECT_EQ(devices, 12);
    EXPECT_TRUE(questions.Asked.empty());
}

struct TLockCase {
    const char* Layout;
    const char* Value;
    int Prior; // lock-mode selector before the call
    const char* State;
    std::uint8_t Lock;
};

// clang-format off
const TLockCase LockCases[] = {
    {"11YXWVUT", "11111111", 2, "Lock=0 B0=0 B1=0", 0xFF},
    {"11YXWVUT", "11111011", 0, "Lock=0 B0=1 B1=0", 0xFB}, // BLB01 programmed: bit 2 only
    {"11YXWVUT", "11110011", 0, "Lock=0 B0=2 B1=0", 0xF3},
    {"11YXWVUT", "11110111", 0, "Lock=0 B0=3 B1=0", 0xF7},
    {"11YXWVUT", "11101111", 0, "Lock=0 B0=0 B1=1", 0xEF},
    {"11YXWVUT", "11001111", 0, "Lock=0 B0=0 B1=2", 0xCF},
    {"11YXWVUT", "11011111", 0, "Lock=0 B0=0 B1=3", 0xDF},
    {"11YXWVUT", "11111110", 0, "Lock=1 B0=0 B1=0", 0xFE},
    {"11YXWVUT", "00111100", 0, "Lock=2 B0=0 B1=0", 0xFC}, // the fixed bits come from the layout
    {"11YXWVUT", "11111101", 2, "Lock=2 B0=0 B1=0", 0xFC}, // LB1 '1' with LB2 '0' is no mode
    {"11YXWVUT", "11111101", 1, "Lock=1 B0=0 B1=0", 0xFE},
    {"10YXWVUT", "11010110", 0, "Lock=1 B0=3 B1=3", 0x96}, // a fixed '0' of the layout stays
};
// clang-format on

TEST(OlderFusePages, BootLockListsOfTheMega161Page) {
    TScriptedQuestions questions;
    const auto page = ShownPage(Device("ATmega163"), questions);
    for (const TLockCase& c : LockCases) {
        SCOPED_TRACE(std::string(c.Layout) + " " + c.Value);
        page->SecuritySelector->setCurrentIndex(c.Prior);
        page->SetLockBits(c.Layout, c.Value);
        const std::string state = StateOf(*page);
        EXPECT_EQ(state.substr(state.find("Lock=")), c.State);
        EXPECT_EQ(page->GetLockBits(), c.Lock);
    }
    // A chip's bits read with the read layout; programming keeps the write layout.
    page->SetLockBits("11YXWVUT", "11111111");
    page->SetLockBitsValue("11001110", "xxYXWVUT");
    EXPECT_EQ(page->LockLayout(), "11YXWVUT");
    EXPECT_EQ(page->GetLockBits(), 0xCE);
}

struct TClockCase {
    const char* Device;
    const char* ClockText; // null: the device's own
    const char* Value;
    int Shown; // clock-source entry after the value
    int Picked;
    const char* Returned; // low fuse after the pick
    int ShownAfter;
};

// clang-format off
const TClockCase ClockCases[] = {
    {"ATtiny15", nullptr, "11011100", 0, 3, "11011111", 3},  // two select bits: FCh keeps the rest
    {"AT90S4433", nullptr, "10111010", 2, 5, "10111101", 5}, // three: F8h
    {"ATtiny12", nullptr, "01010010", 2, 15, "01011111", 15}, // four: F0h
    {"ATmega161", nullptr, "11011010", 2, 5, "11111101", 5}, // bit 5 (SPIEN) is written as 1
    {"ATmega163", nullptr, "11100001", 1, 10, "11111010", 10}, // bits 3 and 2 are fixed
    // Entries are found by their pattern, wherever they stand and whichever codes are missing.
    {"ATtiny15", "10 : B\r\n00 : A\r\n11 : D", "11011100", 1, 0, "11011110", 0},
    {"ATtiny15", "10 : B\r\n00 : A\r\n11 : D", "11011101", -1, 2, "11011111", 2},
    {"ATmega161", "101 : B\r\n000 : A\r\nReserved", "11011000", 1, 0, "11111101", 0},
    // An entry that names no code changes nothing.
    {"ATmega161", "101 : B\r\n000 : A\r\nReserved", "11011000", 1, 2, "11111000", 2},
};
// clang-format on

QComboBox* ClockSourceOf(TBaseFuseForm& page) {
    if (auto* p = qobject_cast<Tftiny1011*>(&page)) return p->ClockSource;
    return As<Tfmega83163>(page).ClockSource;
}

TEST(OlderFusePages, PickingAClockSourceMergesItsPatternIntoTheLowFuse) {
    TScriptedQuestions questions;
    for (const TClockCase& c : ClockCases) {
        SCOPED_TRACE(std::string(c.Device) + " " + c.Value + " pick " + std::to_string(c.Picked));
        const auto page = ShownPage(Device(c.Device), questions);
        if (c.ClockText != nullptr) page->SetClockSourceItems(c.ClockText);
        page->SetFusesValue(c.Value);
        QComboBox* clock = ClockSourceOf(*page);
        EXPECT_EQ(clock->currentIndex(), c.Shown);
        clock->setCurrentIndex(c.Picked);
        if (auto* p = qobject_cast<Tftiny1011*>(page.get()))
            p->ClockSourceChange();
        else
            qobject_cast<Tfmega83163*>(page.get())->ClockSourceChange();
        EXPECT_EQ(page->GetFuses(ForSaving), c.Returned);
        EXPECT_EQ(clock->currentIndex(), c.ShownAfter);
    }
    EXPECT_TRUE(questions.Asked.empty());
}

TEST(OlderFusePages, AClockPickShowsEveryLowFuseControlFromTheMergedValue) {
    TScriptedQuestions questions;
    const auto page = ShownPage(Device("ATtiny12"), questions);
    auto& tiny = As<Tftiny1011>(*page);
    tiny.BrownOut->SetItemIndex(1);
    tiny.SPIEN->setChecked(false);
    tiny.ClockSource->setCurrentIndex(15);
    tiny.ClockSourceChange();
    EXPECT_EQ(StateOf(*page), "SPIEN=. BrownOut=1 BodLevel=1 ResetDisable=0 StartUp~ INtCap~ Clock=15 "
                              "CKSEL=0+1+2+3+!");
    EXPECT_EQ(page->GetFuses(ForSaving), "00111111");
}

TEST(OlderFusePages, APickBeforeAnyLowFuseChangesNothing) {
    TScriptedQuestions questions;
    const TDevice& device = Device("ATtiny15");
    std::unique_ptr<TBaseFuseForm> page(
        CreateFuseForm(device.FuseFormCreator, {nullptr, questions, device.Name}));
    page->SetClockSourceItems(device.ClockText);
    auto& tiny = As<Tftiny1011>(*page);
    tiny.ClockSource->setCurrentIndex(2);
    tiny.ClockSourceChange();
    EXPECT_TRUE(page->LowLayout().empty());
    EXPECT_EQ(page->GetFuses(ForSaving), "");
}

// A value that does not fit its layout (a hand-edited project) is refused and the page keeps its values.
TEST(OlderFusePages, RefuseAValueOfTheWrongLengthAndKeepTheirValues) {
    TScriptedQuestions questions;
    for (const char* name : {"ATmega103", "ATtiny12", "AT90S4433", "AT90S2323", "ATmega323", "ATmega161"}) {
        SCOPED_TRACE(name);
        const TDevice& device = Device(name);
        const auto page = ShownPage(device, questions);
        const bool high = device.HasFeature(HalvexKind, dfHighFuse);
        const std::string state = StateOf(*page);
        const std::string low = page->GetFuses(ForSaving);
        const std::string highValue = high ? page->GetHighFuses(ForSaving) : "";
        const std::uint8_t lock = page->GetLockBits();
        for (const char* bad : {"", "0000", "000000000"}) {
            SCOPED_TRACE(bad);
            EXPECT_THROW(page->SetFusesValue(bad), EISPException);
            EXPECT_THROW(page->SetFuses(page->LowLayout(), bad), EISPException);
            if (high) {
                EXPECT_THROW(page->SetHighFusesValue(bad), EISPException);
            }
            EXPECT_THROW(page->SetLockBitsValue(bad, ""), EISPException);
            EXPECT_EQ(StateOf(*page), state);
            EXPECT_EQ(page->GetFuses(ForSaving), low);
            if (high) {
                EXPECT_EQ(page->GetHighFuses(ForSaving), highValue);
            }
            EXPECT_EQ(page->GetLockBits(), lock);
        }
    }
    // Before any layout there is nothing a value could fit.
    std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(Form::Tfmega103, {nullptr, questions}));
    EXPECT_THROW(page->SetFusesValue("11111111"), EISPException);
}

TEST(OlderFusePages, TheTinyPageWordsBrownOutLevelsForItsDevice) {
    TScriptedQuestions questions;
    const auto entries = [](const TRadioGroup* group) {
        std::vector<std::string> texts;
        for (const QRadioButton* button : group->findChildren<QRadioButton*>())
            texts.push_back(button->text().toStdString());
        return texts;
    };
    using Texts = std::vector<std::string>;
    for (auto [name, expected] : {std::pair{"ATtiny12", Texts{"1.8v (Fuse Clear)", "2.7v (Fuse Set)"}},
                                  std::pair{"attiny12", Texts{"2.7v (Fuse Clear)", "5.0v (Fuse Set)"}},
                                  std::pair{"ATtiny15", Texts{"2.7v (Fuse Clear)", "5.0v (Fuse Set)"}},
                                  std::pair{"", Texts{"2.7v (Fuse Clear)", "5.0v (Fuse Set)"}}}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(Form::Tftiny1011, {nullptr, questions, name}));
        auto& tiny = As<Tftiny1011>(*page);
        EXPECT_EQ(entries(tiny.BodLevel), expected);
        EXPECT_EQ(tiny.BodLevel->title(), "Brown Out Level:");
        EXPECT_EQ(StateOf(*page),
                  "SPIEN=x BrownOut=0 BodLevel=0 ResetDisable=0 StartUp=0 INtCap~ Clock=0 CKSEL=0123!");
        EXPECT_EQ(tiny.SecuritySelector->currentIndex(), 0);
    }
}

std::vector<std::string> Entries(const QComboBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->itemText(i).toStdString());
    return texts;
}

std::vector<std::string> Entries(const TRadioGroup* group) {
    std::vector<std::string> texts{group->title().toStdString()};
    for (const QRadioButton* button : group->findChildren<QRadioButton*>())
        texts.push_back(button->text().toStdString());
    return texts;
}

using Texts = std::vector<std::string>;

TEST(OlderFusePages, TextsOfTheMega103AndTinyPages) {
    TScriptedQuestions questions;
    std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(Form::Tfmega103, {nullptr, questions}));
    auto& mega = As<Tfmega103>(*page);
    EXPECT_EQ(mega.Label1->text(), "Lock bits:");
    EXPECT_EQ(mega.Label2->text(), "Startup Time:");
    EXPECT_EQ(Entries(mega.Startup), (Texts{"5 CK (SUT 00)", "512 WDT CYCLES (SUT 01)",
                                            "4K WDT CYCLES (SUT 10)", "16K WDT CYCLES (SUT 11)"}));
    EXPECT_EQ(Entries(mega.EESAVE), (Texts{"EESAVE", "Unprogrammed", "Programmed"}));
    EXPECT_EQ(StateOf(mega), "Startup=-1 EESAVE=-1");

    std::unique_ptr<TBaseFuseForm> tiny(CreateFuseForm(Form::Tftiny1011, {nullptr, questions, "ATtiny15"}));
    auto& t = As<Tftiny1011>(*tiny);
    EXPECT_EQ(t.windowTitle(), "Tiny 10/11 Fuses");
    EXPECT_EQ(t.SPIEN->text(), "Serial Programming Enabled");
    EXPECT_EQ(Entries(t.BrownOut), (Texts{"Brown Out:", "Disabled", "Enabled"}));
    EXPECT_EQ(Entries(t.ResetDisable), (Texts{"Reset Disable", "Pin 1 is Reset", "Pin 1 is IO"}));
    EXPECT_EQ(Entries(t.StartUp), (Texts{"Fast Start:", "FSTRT Unprogrammed", "FSTRT Programmed"}));
    EXPECT_EQ(Entries(t.INtCap), (Texts{"Int Cap", "Intcap Disabled", "Intcap Enabled"}));
    EXPECT_EQ(t.GroupBox1->title(), "Clock Source");
    EXPECT_EQ(Entries(t.ClockSource), Texts{""});
    t.SetClockSourceItems("");
    EXPECT_EQ(Entries(t.ClockSource), Texts{""});

    std::unique_ptr<TBaseFuseForm> two(CreateFuseForm(Form::Tftiny2, {nullptr, questions}));
    EXPECT_NE(qobject_cast<Tftiny1011*>(two.get()), nullptr);
    EXPECT_EQ(StateOf(*two),
              "SPIEN=x BrownOut=0 BodLevel=0 ResetDisable~ StartUp~ INtCap~ Clock=0 CKSEL=0123!");

    std::unique_ptr<TBaseFuseForm> old(CreateFuseForm(Form::Tf8535tiny22, {nullptr, questions}));
    auto& o = As<Tf8535tiny22>(*old);
    EXPECT_EQ(Entries(o.RCEN), (Texts{"RCEN Fuse:", "Use External Clock", "Use Internal RC"}));
    EXPECT_EQ(Entries(o.FSTRT), (Texts{"FSTRT Fuse:", "Fast Start Disabled", "Fast Start Enabled"}));
    EXPECT_EQ(o.SPIEN->text(), "Serial Programming Enabled");
    EXPECT_EQ(StateOf(o), "RCEN=-1 FSTRT=-1 SPIEN=x");
}

TEST(OlderFusePages, TextsOfTheMega161Page) {
    TScriptedQuestions questions;
    std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(Form::Tfmega83163, {nullptr, questions}));
    auto& p = As<Tfmega83163>(*page);
    EXPECT_EQ(p.Label1->text(), "ISP Lock bits:");
    EXPECT_EQ(p.Label3->text(), "Fuses");
    EXPECT_TRUE(p.Label3->font().bold());
    EXPECT_EQ(Entries(p.BrownOut), (Texts{"Brown Out:", "Disabled", "Enabled"}));
    EXPECT_EQ(Entries(p.BodLevel), (Texts{"Brown Out Level:", "2.7V (Fuse Clear)", "4.0V (Fuse Set)"}));
    EXPECT_EQ(Entries(p.ResetVector), (Texts{"Reset Vector", "Application ($0000)   ", "Boot Block"}));
    EXPECT_EQ(p.Label7->text(), "Boot Block Size:");
    EXPECT_EQ(Entries(p.BootSize), (Texts{"128 Words - 2 Pages", "256 Words - 4 Pages", "512 Words - 8 Pages",
                                          "1024 Words - 16 Pages"}));
    EXPECT_EQ(p.JTAGEN->text(), "JTAG Enable");
    EXPECT_EQ(p.EESAVE->text(), "EEPROM Save");
    EXPECT_EQ(p.OCDEN->text(), "OCDEN");
    EXPECT_EQ(p.SPIEN->text(), "Serial Programming Enabled");
    EXPECT_EQ(p.GroupBox1->title(), "Clock Sources:");
    EXPECT_EQ(p.Label13->text(), "Device Clock Select:");
    EXPECT_EQ(p.ClockSource->count(), 0);
    EXPECT_EQ(p.ClockSource->placeholderText(), "Calibrated Internal RC Oscillator 8MHz");
    EXPECT_EQ(p.Label2->text(), "CKSEL:");
    EXPECT_EQ(p.Label8->text(), "Lockbits");
    EXPECT_EQ(p.Label4->text(), "ISP Lockbits");
    EXPECT_EQ(p.BootBlock->title(), "Boot Block Lock Bits:");
    EXPECT_EQ(p.Label5->text(), "Application:");
    EXPECT_EQ(Entries(p.BootBlockB0),
              (Texts{"Mode 1 - No Restrictions", "Mode 2 - No Boot Section SPM writes to App",
                     "Mode 3 - Mode 2 + Mode 4", "Mode 4 - No Boot Section LPM to App"}));
    EXPECT_EQ(p.Label6->text(), "Boot Loader:");
    EXPECT_EQ(Entries(p.BootBlockB1),
              (Texts{"Mode 1 - No Restrictions", "Mode 2 - No App SPM writes to Boot Loader.",
                     "Mode 3 - Mode 2 + Mode 4", "Mode 4 - No App LPM to Boot Loader."}));
    EXPECT_EQ(StateOf(p), "BrownOut=0 BodLevel=0 ResetVector=0 BootSize=0 JTAGEN~ EESAVE~ OCDEN~ SPIEN=x "
                          "Clock=-1 CKSEL=0123! Lock=0 B0=0 B1=0");
    // Boot sizes keep the order of the device's text: line 1 is code 11.
    p.SetBootSizeItems(Device("ATmega323").BootSizeText);
    p.SetHighFuses("GZ11QPON", "11111111");
    EXPECT_EQ(p.BootSize->currentText(), "00 : 256 Words - 4 Pages");
    p.SetHighFuses("GZ11QPON", "11111001");
    EXPECT_EQ(p.BootSize->currentText(), "11 : 2048 Words - 32 Pages");
}

const char* ClassNameOf(TFuseFormClass page) {
    switch (page) {
    case Form::TBaseFuseForm:
        return "TBaseFuseForm";
    case Form::Tatmega128f:
        return "Tatmega128f";
    case Form::Tfmega103:
        return "Tfmega103";
    case Form::Tftiny1011:
        return "Tftiny1011";
    case Form::Tftiny2:
        return "Tftiny2";
    case Form::Tf8535tiny22:
        return "Tf8535tiny22";
    case Form::Tfmega83163:
        return "Tfmega83163";
    }
    return "";
}

// Every device gets a page of the class it names, and its device switch shows without a question.
TEST(OlderFusePages, EveryDeviceGetsThePageClassItNames) {
    CreateDeviceList();
    TScriptedQuestions questions;
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& device = DeviceList->GetItem(i);
        SCOPED_TRACE(device.Name);
        std::unique_ptr<TBaseFuseForm> page(
            CreateFuseForm(device.FuseFormCreator, {nullptr, questions, device.Name}));
        EXPECT_STREQ(page->metaObject()->className(), ClassNameOf(device.FuseFormCreator));
        if (device.GetOptions(HalvexKind) != nullptr) {
            EXPECT_NO_THROW(ShowDevice(*page, device));
        }
    }
    EXPECT_TRUE(questions.Asked.empty());
}

} // namespace
