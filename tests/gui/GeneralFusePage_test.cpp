#include "fuses/CheckListBox.h"
#include "fuses/ChoiceText.h"
#include "fuses/GeneralFusePage.h"
#include "fuses/RadioGroup.h"
#include "model/ChoiceLists.h"
#include "model/Exceptions.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"

#include "dialogs/QtText.h"

#include "FontScope.h"
#include "FusePageHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace {

std::vector<std::string> Options(const Tatmega128f& page) {
    std::vector<std::string> entries;
    for (int i = 0; i < page.GeneralOptions->Count(); ++i)
        entries.push_back(page.GeneralOptions->Text(i) + (page.GeneralOptions->Checked(i) ? " [x]" : " [ ]"));
    return entries;
}

std::vector<std::string> Entries(const TCheckListBox& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back(list.Text(i));
    return entries;
}

class GeneralFusePage : public testing::Test {
protected:
    Tatmega128f& Show(const char* device) {
        ShowDevice(*Page, Device(device));
        return *Page;
    }
    void PickClockSource(int entry) {
        Page->ClockSource->setCurrentIndex(entry);
        emit Page->ClockSource->activated(entry);
    }
    int OptionEntry(const char* text) { return Page->GeneralOptions->IndexOf(text); }

    TScriptedQuestions Questions;
    std::unique_ptr<Tatmega128f> Page = std::make_unique<Tatmega128f>(TFuseFormArgs{nullptr, Questions});
};

TEST_F(GeneralFusePage, StartsWithTheFusesTabAndItsFixedTexts) {
    EXPECT_EQ(Page->PageControl->tabPosition(), QTabWidget::East);
    EXPECT_EQ(Page->PageControl->currentWidget(), Page->TabSheet1);
    EXPECT_EQ(Page->PageControl->tabText(0), "Fuses");
    // The stored "&" before a blank marks no key: it shows as itself.
    EXPECT_EQ(Page->PageControl->tabText(1), "Lockbits && Boot Options");
    EXPECT_TRUE(Page->SecuritySelector->isHidden());
    EXPECT_EQ(Page->LB->currentIndex(), -1);
    EXPECT_EQ(Page->LB->count(), 3);
    EXPECT_EQ(Page->BootBlockB0->itemText(3), "Mode 4 (No LPM reads from Application Area)");
    EXPECT_EQ(Page->BootBlockB1->itemText(2), "Mode 3 (No SPM/LPM read/writes to Boot loader)");
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{Page->BootBlockB0, Page->BootBlockB1, Page->BootSize,
                                         Page->ResetVector, Page->BodLevel, Page->BODdetlevel})
        EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ(Page->GeneralOptions->Count(), 0);
    EXPECT_EQ(Entries(*Page->CKSEL), (std::vector<std::string>{"CKSEL3", "CKSEL2", "CKSEL1", "CKSEL0"}));
    EXPECT_FALSE(Page->CKSEL->isEnabled());
    EXPECT_EQ(Entries(*Page->SutList), (std::vector<std::string>{"SUT0 Programmed", "SUT1 Programmed"}));
    EXPECT_EQ(Page->ClockSource->placeholderText(), "Calibrated Internal RC Oscillator 8MHz");
    EXPECT_FALSE(Page->ClockSource->isEditable());
    EXPECT_FALSE(Page->BODdetlevel->isEditable());
    EXPECT_EQ(Page->Label9->text(), "A checked box indicates that the fuse is programmed (Set to logical 0)");
}

// The option list is never narrower than its longest entry, however small the page is made, at the
// default font and at a larger one; the longest of all options is among the ATmega128's.
TEST_F(GeneralFusePage, TheOptionListFitsItsLongestEntry) {
    for (const double scale : FontScales) {
        const TFontScope font(scale);
        Page = std::make_unique<Tatmega128f>(TFuseFormArgs{nullptr, Questions});
        Show("ATmega128");
        const TCheckListBox& list = *Page->GeneralOptions;
        ASSERT_GE(OptionEntry("EEPROM memory is preserved after Chip Erase (EESAVE)"), 0);
        int widest = 0;
        for (int i = 0; i < list.Count(); ++i)
            widest = std::max(widest, list.fontMetrics().horizontalAdvance(ToQ(list.Text(i))));
        EXPECT_GE(list.sizeHint().width(), widest) << scale;
        EXPECT_GE(list.minimumSizeHint().width(), widest) << scale;
        Page->show();
        Page->resize(1, 1);
        QCoreApplication::processEvents();
        EXPECT_GE(list.viewport()->width(), list.sizeHintForColumn(0)) << scale;
        Page->hide();
    }
}

TEST_F(GeneralFusePage, ShowsTheDefaultsOfATmega128) {
    Show("ATmega128");
    EXPECT_EQ(Options(*Page), (std::vector<std::string>{
                                  "Enable Brown Out Detector (BODEN) [ ]",
                                  "Enable ATmega103 compatibility mode (M103C) [x]",
                                  "Watchdog Always On (WDTON) [ ]",
                                  "Enable OCD (OCDEN) [ ]",
                                  "Enable JTAG (JTAGEN) [x]",
                                  "CKOPT Programmed [ ]",
                                  "EEPROM memory is preserved after Chip Erase (EESAVE) [ ]",
                              }));
    EXPECT_EQ(Page->ClockSource->currentIndex(), 1);
    EXPECT_FALSE(Page->BodLevel->isHidden());
    EXPECT_EQ(Page->BodLevel->ItemIndex(), 0);
    EXPECT_FALSE(Page->ResetVector->isHidden());
    EXPECT_EQ(Page->ResetVector->ItemIndex(), 0);
    EXPECT_FALSE(Page->BootSize->isHidden());
    EXPECT_EQ(Page->BootSize->currentText(), "00 : 4096 Words - 32 Pages");
    EXPECT_TRUE(Page->MessageLab->text().isEmpty());
    EXPECT_EQ(Page->GetFuses(ForSaving), "11100001");
    EXPECT_EQ(Page->GetHighFuses(ForSaving), "10011001");
    EXPECT_EQ(Page->GetExtFuses(ForSaving), "11111101");
}

TEST_F(GeneralFusePage, FixedBitsComeBackAsTheLayoutHasThem) {
    Show("ATmega128");
    Page->SetHighFuses("GZ0!QPON", "11111111");
    EXPECT_EQ(Page->GetHighFuses(ForSaving), "11011111"); // SPIEN's place is fixed at 0
    Page->SetExtFusesValue("00000000");
    EXPECT_EQ(Page->GetExtFuses(ForSaving), "11111100");
}

TEST_F(GeneralFusePage, TwoClockSelectBitsAndTheSpienNote) {
    Page->SetClockSourceItems(C12);
    Page->SetFuses("KQ+eSRBA", "01101010");
    EXPECT_EQ(Entries(*Page->CKSEL), (std::vector<std::string>{"CKSEL1", "CKSEL0"}));
    EXPECT_FALSE(Page->CKSEL->Checked(0));
    EXPECT_TRUE(Page->CKSEL->Checked(1));
    EXPECT_EQ(Page->ClockSource->currentText(), "10 : Calibrated Internal RC Oscillator 9.6MHz");
    EXPECT_EQ(Page->MessageLab->text(),
              "The SPIEN fuse is not programmable in Serial ISP mode and so has been "
              "removed from the fuse options display");
    PickClockSource(3);
    EXPECT_EQ(Page->GetFuses(ForSaving), "01101011"); // only the low two bits follow the pick
    PickClockSource(0);
    EXPECT_EQ(Page->GetFuses(ForSaving), "01101000");
    EXPECT_TRUE(Page->CKSEL->Checked(0));

    Page->SetHighFuses("111jkhgD", "11111111"); // no 'K': the note goes
    EXPECT_TRUE(Page->MessageLab->text().isEmpty());
}

TEST_F(GeneralFusePage, ClockSourcesMapByTheirPatternWhereListsSkipCodes) {
    struct TClockCase {
        const char* list;
        const char* low; // CKSEL in the low four bits of "efSRFCBA"
        const char* shown;
    };
    const TClockCase cases[] = {
        {C13, "01100110", "0110 : Watchdog Oscillator 128kHz"},
        {C13, "01100101", ""},
        {C14, "01100100", "0100 : Calibrated Internal RC Oscillator 8.0MHz"},
        {C14, "01100011", ""},
        {C20, "01100011", "0011 : PLL output divided by 4 : 16 MHz"},
        {C20, "01101010", "1010 : PLL/4 driven by External Crystal/Resonator 0.9 - 3MHz"},
        {C20, "01100111", ""},
        {C24, "01100110", "0110 : External Low-Frequency Oscillator"},
    };
    for (const TClockCase& c : cases) {
        SCOPED_TRACE(c.low);
        Page->SetClockSourceItems(c.list);
        Page->SetFuses("efSRFCBA", c.low);
        EXPECT_EQ(FromQ(Page->ClockSource->currentText()), c.shown);
        EXPECT_EQ(Page->GetFuses(ForSaving), c.low);
    }
    // Picking writes the entry's own pattern, not its place in the list.
    Page->SetClockSourceItems(C20);
    Page->SetFuses("efSRFCBA", "01100010");
    PickClockSource(6);
    EXPECT_EQ(Page->GetFuses(ForSaving), "01101100");
    EXPECT_EQ(FromQ(Page->ClockSource->currentText()),
              "1100 : PLL/4 driven by External Crystal/Resonator 3 - 8.0 MHz");
}

TEST_F(GeneralFusePage, ProgrammingConfirmsResetDisableAndNoClearsIt) {
    Show("ATmega8");
    const int reset = OptionEntry("RESET Pin is I/O (RSTDISBL)");
    ASSERT_GE(reset, 0);
    Page->GeneralOptions->SetChecked(reset, true);

    Questions.Answers = {false};
    EXPECT_EQ(Page->GetHighFuses(ForProgramming(true)), "11011001");
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0],
              "Are you sure you want to program the RSTDISABLE FUSE?\r\n\r\nIf you continue you "
              "will not be able to program the device again in serial \r\nprogramming mode.");
    EXPECT_FALSE(Page->GeneralOptions->Checked(reset));
    EXPECT_EQ(Page->GetHighFuses(ForProgramming(true)), "11011001");
    EXPECT_EQ(Questions.Asked.size(), 1u);

    Page->GeneralOptions->SetChecked(reset, true);
    Questions.Answers = {true};
    EXPECT_EQ(Page->GetHighFuses(ForProgramming(true)), "01011001");
    EXPECT_TRUE(Page->GeneralOptions->Checked(reset));
}

TEST_F(GeneralFusePage, SavingNeverAsksAndKeepsTheChoice) {
    Show("ATtiny25"); // high "DkK+Qihg" holds both dangerous fuses
    Page->GeneralOptions->SetChecked(OptionEntry("RESET Pin is I/O (RSTDISBL)"), true);
    Page->GeneralOptions->SetChecked(OptionEntry("Enable debugWire (DWEN)"), true);
    EXPECT_EQ(Page->GetHighFuses(ForSaving), "00011111");
    EXPECT_TRUE(Questions.Asked.empty());
    EXPECT_TRUE(Page->GeneralOptions->Checked(OptionEntry("RESET Pin is I/O (RSTDISBL)")));

    // Each dangerous fuse is asked about on its own, in layout order.
    Questions.Answers = {true, false};
    EXPECT_EQ(Page->GetHighFuses(ForProgramming(true)), "01011111");
    ASSERT_EQ(Questions.Asked.size(), 2u);
    EXPECT_EQ(Questions.Asked[1],
              "Are you sure you want to program the DWEN FUSE?\r\n\r\nIf you continue you will "
              "not be able to program the device again in serial \r\nprogramming mode and will "
              "need a JTAG Emulator.\r\nClick No to program fuses without setting DWEN");
    EXPECT_FALSE(Page->GeneralOptions->Checked(OptionEntry("Enable debugWire (DWEN)")));
}

TEST_F(GeneralFusePage, WithoutFuseWarningsDebugWireIsProgrammedUnasked) {
    Show("ATtiny13");
    Page->GeneralOptions->SetChecked(OptionEntry("Enable debugWire (DWEN)"), true);
    EXPECT_EQ(Page->GetHighFuses(ForProgramming(false)), "11110111");
    EXPECT_TRUE(Questions.Asked.empty());
}

TEST_F(GeneralFusePage, PickingAClockSourceNeverAsks) {
    Show("ATtiny25");
    Page->GeneralOptions->SetChecked(OptionEntry("RESET Pin is I/O (RSTDISBL)"), true);
    PickClockSource(4);
    EXPECT_EQ(Page->GetFuses(ForSaving), "01100100");
    EXPECT_TRUE(Questions.Asked.empty());
}

TEST_F(GeneralFusePage, LockAndBootLockLists) {
    struct TLockCase {
        const char* layout;
        const char* value;
        int lb, b0, b1;
        bool b0Shown, b1Shown; // a boot-lock list shows once BLB01 (or BLB11) is met at 1
        std::uint8_t lockByte;
    };
    // clang-format off
    const TLockCase cases[] = {
        {"11YXWVUT", "11111111",  0, 0, 0, true,  true,  0xFF},
        {"11YXWVUT", "11111110",  1, 0, 0, true,  true,  0xFE},
        {"11YXWVUT", "11111100",  2, 0, 0, true,  true,  0xFC},
        {"11YXWVUT", "11111101", -1, 0, 0, true,  true,  0xFF}, // no lock mode: bits 0 and 1 stay 1
        {"11YXWVUT", "11111011",  0, 1, 0, false, true,  0xFB},
        {"11YXWVUT", "11110011",  0, 2, 0, false, true,  0xF3},
        {"11YXWVUT", "11110111",  0, 3, 0, true,  true,  0xF7},
        {"11YXWVUT", "11101111",  0, 0, 1, true,  false, 0xEF},
        {"11YXWVUT", "11001111",  0, 0, 2, true,  false, 0xCF},
        {"11YXWVUT", "11011111",  0, 0, 3, true,  true,  0xDF},
        {"111111UT", "11111111",  0, 2, 2, false, false, 0xFF}, // fixed 1s stay 1 whatever the hidden lists hold
        {"111111UT", "11111100",  2, 2, 2, false, false, 0xFC},
    };
    // clang-format on
    for (const TLockCase& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.value);
        Tatmega128f page({nullptr, Questions});
        page.SetLockBits(c.layout, c.value);
        EXPECT_EQ(page.LB->currentIndex(), c.lb);
        EXPECT_EQ(page.BootBlockB0->currentIndex(), c.b0);
        EXPECT_EQ(page.BootBlockB1->currentIndex(), c.b1);
        EXPECT_EQ(!page.BootBlockB0->isHidden(), c.b0Shown);
        EXPECT_EQ(!page.BootBlockB1->isHidden(), c.b1Shown);
        EXPECT_EQ(page.GetLockBits(), c.lockByte);
    }
}

TEST_F(GeneralFusePage, LockBitsReadFromAChipKeepTheWriteLayoutsFixedBits) {
    Show("ATmega128");
    Page->SetLockBitsValue("00111110", "xxYXWVUT");
    EXPECT_EQ(Page->LB->currentIndex(), 1);
    EXPECT_EQ(Page->GetLockBits(), 0xFE);
}

TEST_F(GeneralFusePage, BrownOutLevelByOrderOfTheList) {
    Page->SetBODLevelItems(D4);
    Page->SetExtFuses("1111ihg1", "11111101");
    EXPECT_FALSE(Page->BODdetlevel->isHidden());
    EXPECT_EQ(Page->BODdetlevel->currentText(), "110 : 4.1v");
    Page->BODdetlevel->setCurrentIndex(4);
    EXPECT_EQ(Page->GetExtFuses(ForSaving), "11110111");

    Page->SetBODLevelItems(D2); // a code without an entry shows none and comes back as 000
    Page->SetHighFuses("kQK+ihgD", "11110101");
    EXPECT_EQ(Page->BODdetlevel->currentIndex(), -1);
    EXPECT_EQ(Page->GetHighFuses(ForSaving), "11010001");

    Page->SetBODLevelItems(D1); // ends with a line break: still five entries
    EXPECT_EQ(Page->BODdetlevel->count(), 5);
    Page->SetHighFuses("11111hgD", "11111011"); // two bits: codes 1hg
    EXPECT_EQ(Page->BODdetlevel->currentText(), "101 : 2.7v");
}

TEST_F(GeneralFusePage, BootSizeByOrderOfTheList) {
    Page->SetBootSizeItems(B2);
    for (const char* value : {"11111001", "11111011", "11111101", "11111111"}) {
        Page->SetHighFuses("11111PON", value);
        EXPECT_EQ(Page->GetHighFuses(ForSaving), value);
    }
    EXPECT_EQ(Page->BootSize->currentText(),
              "00 : 256 Words - 4 Pages"); // code 11 is entry 0, whatever it says
}

// What a value that does not fit is refused with, leaving every control as it was.
TEST_F(GeneralFusePage, RefusesAValueThatDoesNotFitItsLayout) {
    Show("ATmega128");
    Page->GeneralOptions->SetChecked(OptionEntry("Enable OCD (OCDEN)"), true);
    const auto snapshot = [this] {
        return std::make_tuple(Page->GetFuses(ForSaving), Page->GetExtFuses(ForSaving),
                               Page->GetHighFuses(ForSaving), Page->GetLockBits(), Options(*Page),
                               Entries(*Page->CKSEL), Page->ClockSource->currentIndex(), Page->LowLayout(),
                               Page->ExtLayout(), Page->HighLayout(), Page->LockLayout());
    };
    const auto before = snapshot();
    for (const std::string bad : {"", "1110", "111000011"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Page->SetFusesValue(bad), EISPException);
        EXPECT_THROW(Page->SetExtFusesValue(bad), EISPException);
        EXPECT_THROW(Page->SetHighFusesValue(bad), EISPException);
        EXPECT_THROW(Page->SetLockBitsValue(bad, ""), EISPException);
        EXPECT_EQ(snapshot(), before);
    }
    try {
        Page->SetHighFusesValue("1001");
        FAIL();
    } catch (const EISPException& e) {
        EXPECT_EQ(e.Message, "The high fuse value \"1001\" has 4 bits where the device's layout \"GZ0!QPON\" "
                             "has 8; the values shown were kept");
        EXPECT_EQ(e.Source, "");
    }
    // A page without a layout for a byte has nothing to show it with.
    Tatmega128f empty({nullptr, Questions});
    EXPECT_THROW(empty.SetExtFusesValue(""), std::logic_error);
}

// What the general page cannot show, and so gives back otherwise than it was given:
// - a bit that the layout fixes ('0' or '1') comes back as the layout has it;
// - SPIEN ('K') has no control and always comes back programmed;
// - a brown-out code that the device's list has no entry for (entry i is code 7 - i) comes back as
//   000. Codes here count a missing BODLEVEL1 or BODLEVEL2 as 1, as the page does.
struct TListGaps {
    const char* const* List;
    std::set<unsigned> Codes;
};

const TListGaps BodCodesWithoutEntry[] = {
    {&D1, {0b010, 0b001, 0b000}},
    {&D2, {0b011, 0b010, 0b001, 0b000}},
    {&D3, {0b011, 0b010, 0b001, 0b000}},
    {&D4, {}},
    {&D5, {}},
    {&D6, {}},
    {&D7, {}},
    {&D8, {}},
};

// Clock-select codes that a list has no entry for: the value still comes back through the CKSEL
// marks, but the clock-source list shows none.
const TListGaps ClockCodesWithoutEntry[] = {
    {&C13, {0b0101}},
    {&C14, {0b0001, 0b0011, 0b0101, 0b0111}},
    {&C20, {0b0100, 0b0101, 0b0110, 0b0111, 0b1000, 0b1001}},
    {&C24, {0b0101}},
};

const std::set<unsigned>& GapsOf(const TListGaps* begin, const TListGaps* end, const std::string& text) {
    static const std::set<unsigned> none;
    for (const TListGaps* gaps = begin; gaps != end; ++gaps)
        if (text == *gaps->List) return gaps->Codes;
    return none;
}

std::string Expected(const std::string& layout, const std::string& value, const std::string& bodText) {
    std::string expected = value;
    const auto bit = [&](char letter) { return LayoutBit(value, layout, letter); };
    const bool h = LayoutPosition(layout, 'h') < 0 || bit('h') == '1';
    const bool i = LayoutPosition(layout, 'i') < 0 || bit('i') == '1';
    const unsigned bod = (bit('g') == '1' ? 1u : 0u) + (h ? 2u : 0u) + (i ? 4u : 0u);
    const auto& bodGaps = GapsOf(std::begin(BodCodesWithoutEntry), std::end(BodCodesWithoutEntry), bodText);
    const bool bodLost = LayoutPosition(layout, 'g') >= 0 && bodGaps.count(bod) != 0;
    for (std::size_t at = 0; at < layout.size(); ++at) {
        const char letter = layout[at];
        if (letter == '0' || letter == '1') expected[at] = letter;
        if (letter == 'K') expected[at] = '0';
        if (bodLost && (letter == 'g' || letter == 'h' || letter == 'i')) expected[at] = '0';
    }
    return expected;
}

unsigned ClockCode(const std::string& layout, const std::string& value) {
    unsigned code = 0;
    for (const auto& [letter, weight] : {std::pair{'F', 8u}, {'C', 4u}, {'B', 2u}, {'A', 1u}})
        if (LayoutPosition(layout, letter) >= 0 && LayoutBit(value, layout, letter) == '1') code += weight;
    return code;
}

TEST(GeneralFusePageRoundTrip, EveryByteOfEveryDeviceComesBackUnlessThePageCannotShowIt) {
    CreateDeviceList();
    int devices = 0, unshown = 0, clockUnshown = 0;
    for (int d = 0; d < DeviceList->Count(); ++d) {
        const TDevice& device = DeviceList->GetItem(d);
        const TDeviceOptions* option = device.GetOptions(HalvexKind);
        if (option == nullptr || device.FuseFormCreator != TFuseFormClass::Tatmega128f) continue;
        ++devices;
        TScriptedQuestions questions;
        questions.Always = true;
        Tatmega128f page({nullptr, questions});
        ShowDevice(page, device);
        const auto& clockGaps =
            GapsOf(std::begin(ClockCodesWithoutEntry), std::end(ClockCodesWithoutEntry), device.ClockText);

        struct TByte {
            std::uint32_t Feature;
            const TFuseOptions* Fuse;
            void (Tatmega128f::*Set)(const std::string&, const std::string&);
            std::string (Tatmega128f::*Get)(TFuseRead);
        };
        const TByte bytes[] = {
            {dfWriteLowFuse, option->LowFuses.get(), &Tatmega128f::SetFuses, &Tatmega128f::GetFuses},
            {dfExtendedFuse, option->ExtFuses.get(), &Tatmega128f::SetExtFuses, &Tatmega128f::GetExtFuses},
            {dfHighFuse, option->HighFuses.get(), &Tatmega128f::SetHighFuses, &Tatmega128f::GetHighFuses},
        };
        for (const TByte& byte : bytes) {
            if ((option->Features & byte.Feature) == 0) continue;
            const std::string& layout = byte.Fuse->WriteLayout;
            for (unsigned v = 0; v < 256; ++v) {
                const std::string value = ByteToBinStr(static_cast<std::uint8_t>(v));
                SCOPED_TRACE(device.Name + " " + layout + " " + value);
                (page.*byte.Set)(layout, value);
                const std::string expected = Expected(layout, value, device.BODText);
                ASSERT_EQ((page.*byte.Get)(ForProgramming(true)), expected);
                if (expected != value) ++unshown;
                if (byte.Feature != dfWriteLowFuse) continue;
                const unsigned code = ClockCode(layout, value);
                if (clockGaps.count(code) != 0) {
                    ASSERT_EQ(page.ClockSource->currentIndex(), -1);
                    ++clockUnshown;
                } else {
                    ASSERT_EQ(ChoiceCode(FromQ(page.ClockSource->currentText())), code);
                }
            }
        }
    }
    EXPECT_EQ(devices, 56);
    EXPECT_GT(unshown, 0);
    EXPECT_GT(clockUnshown, 0);
}

} // namespace
