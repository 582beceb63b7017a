#include "fuses/FuseFormFactory.h"
#include "fuses/GeneralFusePage.h"
#include "model/Exceptions.h"

#include "FusePageHelpers.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class BaseFusePage : public testing::Test {
protected:
    TScriptedQuestions Questions;
    std::unique_ptr<TBaseFuseForm> Page{TBaseFuseForm::CreateFuseForm({nullptr, Questions})};
};

struct TLockModeCase {
    const char* layout;
    const char* value;
    int prior; // selector index before the call
    int mode;  // selector index after it
    std::uint8_t lockByte;
};

// clang-format off
const TLockModeCase LockModeCases[] = {
    {"11111UT1", "11111111", 2, 0, 0xFF},
    {"11111UT1", "11111101", 0, 1, 0xFD},
    {"11111UT1", "11111001", 0, 2, 0xF9},
    {"11111UT1", "11111011", 1, 1, 0xFD}, // T '1' with U '0' is no mode: the selection stays
    {"11111UT1", "11111011", 2, 2, 0xF9},
    {"TU111111", "01111111", 0, 1, 0x7F},
    {"111111T1", "11111111", 1, 1, 0xFD}, // no 'U': it reads '0', so T '1' is no mode
    {"111111T1", "11111101", 0, 2, 0xFD},
    {"10100101", "11111111", 1, 2, 0xA5}, // no lock letters: both read '0', and the layout's digits
    {"1010010X", "11111111", 0, 2, 0xA4}, // a letter nothing handles counts as 0
};
// clang-format on

TEST_F(BaseFusePage, LockModeFollowsTAndUAndGivesTheLockByte) {
    for (const TLockModeCase& c : LockModeCases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.value);
        Page->SecuritySelector->setCurrentIndex(c.prior);
        Page->SetLockBits(c.layout, c.value);
        EXPECT_EQ(Page->SecuritySelector->currentIndex(), c.mode);
        EXPECT_EQ(Page->LockLayout(), c.layout);
        EXPECT_EQ(Page->GetLockBits(), c.lockByte);
    }
}

TEST_F(BaseFusePage, StartsInModeOneWithTheThreeModes) {
    ASSERT_EQ(Page->SecuritySelector->count(), 3);
    EXPECT_EQ(Page->SecuritySelector->itemText(0), "Mode 1 - No Protection");
    EXPECT_EQ(Page->SecuritySelector->itemText(1), "Mode 2 - No Further Writes");
    EXPECT_EQ(Page->SecuritySelector->itemText(2), "Mode 3 - No Further Reads or Writes");
    EXPECT_EQ(Page->SecuritySelector->currentIndex(), 0);
    EXPECT_FALSE(Page->SecuritySelector->isEditable());
    EXPECT_EQ(Page->GetLockBits(), 0); // no layout yet
}

TEST_F(BaseFusePage, ReadLayoutInterpretsOneCallOnly) {
    Page->SetLockBits("11111UT1", "11111111");
    Page->SetLockBitsValue("01111111", "TU111111");
    EXPECT_EQ(Page->SecuritySelector->currentIndex(), 1);
    EXPECT_EQ(Page->LockLayout(), "11111UT1");
    EXPECT_EQ(Page->GetLockBits(), 0xFD);

    Page->SetLockBitsValue("11111001", "");
    EXPECT_EQ(Page->SecuritySelector->currentIndex(), 2);
    EXPECT_EQ(Page->GetLockBits(), 0xF9);
}

TEST_F(BaseFusePage, FuseBytesAreLeftToThePagesThatHaveThem) {
    EXPECT_THROW(Page->SetFuses("IHSRFCBA", "11100001"), std::logic_error);
    EXPECT_THROW(Page->SetExtFuses("111111$+", "11111101"), std::logic_error);
    EXPECT_THROW(Page->SetHighFuses("GZ0!QPON", "10011001"), std::logic_error);
    EXPECT_THROW(Page->GetFuses(ForSaving), std::logic_error);
    EXPECT_THROW(Page->GetExtFuses(ForSaving), std::logic_error);
    EXPECT_THROW(Page->GetHighFuses(ForProgramming(true)), std::logic_error);
    Page->SetBootSizeItems("11 : 128 Words - 4 Pages");
    Page->SetClockSourceItems("0000 : External Clock");
    Page->SetBODLevelItems("111 : BOD disabled");
}

// Every page class keeps the shared contract of lock values and stored layouts.
class EveryPageClass : public testing::TestWithParam<TFuseFormClass> {
protected:
    TScriptedQuestions Questions;
};

TEST_P(EveryPageClass, CreatesItsPageForTheOwner) {
    QWidget owner;
    TBaseFuseForm* page = CreateFuseForm(GetParam(), {&owner, Questions});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parent(), &owner);
    EXPECT_EQ(qobject_cast<Tatmega128f*>(page) != nullptr, GetParam() == TFuseFormClass::Tatmega128f);
    EXPECT_TRUE(page->LowLayout().empty());
    EXPECT_TRUE(page->LockLayout().empty());
}

TEST_P(EveryPageClass, RefusesALockValueThatDoesNotFitItsLayout) {
    std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(GetParam(), {nullptr, Questions}));
    page->SetLockBits("11111UT1", "11111101");
    const std::uint8_t before = page->GetLockBits();
    for (const char* bad : {"", "1111", "111111111"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(page->SetLockBits("11111UT1", bad), EISPException);
        EXPECT_THROW(page->SetLockBitsValue(bad, ""), EISPException);
        EXPECT_THROW(page->SetLockBitsValue(bad, "TU111111"), EISPException);
        EXPECT_EQ(page->LockLayout(), "11111UT1");
        EXPECT_EQ(page->GetLockBits(), before);
    }
}

TEST_P(EveryPageClass, ReadLayoutLeavesTheWriteLayoutForLaterReads) {
    std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(GetParam(), {nullptr, Questions}));
    page->SetLockBits("11111UT1", "11111111");
    page->SetLockBitsValue("01111111", "TU111111");
    EXPECT_EQ(page->LockLayout(), "11111UT1");
    EXPECT_EQ(page->GetLockBits(), 0xFD);
}

INSTANTIATE_TEST_SUITE_P(FusePages, EveryPageClass,
                         testing::Values(TFuseFormClass::TBaseFuseForm, TFuseFormClass::Tatmega128f,
                                         TFuseFormClass::Tfmega103, TFuseFormClass::Tftiny1011,
                                         TFuseFormClass::Tftiny2, TFuseFormClass::Tf8535tiny22,
                                         TFuseFormClass::Tfmega83163));

// The devices whose page exists shows their defaults through the window's switch sequence.
TEST(FusePageForDevice, EveryDeviceWithItsOwnPageTakesItsDefaults) {
    CreateDeviceList();
    TScriptedQuestions questions;
    int shown = 0;
    for (int i = 0; i < DeviceList->Count(); ++i) {
        const TDevice& device = DeviceList->GetItem(i);
        if (device.GetOptions(HalvexKind) == nullptr) continue;
        if (device.FuseFormCreator != TFuseFormClass::TBaseFuseForm &&
            device.FuseFormCreator != TFuseFormClass::Tatmega128f)
            continue; // the older families' pages are not built yet
        SCOPED_TRACE(device.Name);
        std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(device.FuseFormCreator, {nullptr, questions}));
        EXPECT_NO_THROW(ShowDevice(*page, device));
        ++shown;
    }
    EXPECT_EQ(shown, 61);
    EXPECT_TRUE(questions.Asked.empty());
}

} // namespace
