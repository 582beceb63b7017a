#pragma once
// The fuse page of ATtiny12 and ATtiny15: brown-out ('H', 'I'), reset pin ('D'), SPIEN ('K') and the
// clock-select bits of the low fuse; lock bits through the base's lock-mode selector. Here a checked
// CKSEL entry is an unprogrammed bit ('1'), a checked SPIEN a programmed one.

#include "fuses/BaseFusePage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class TCheckListBox;
class TRadioGroup;

class Tftiny1011 : public TBaseFuseForm {
    Q_OBJECT

public:
    explicit Tftiny1011(const TFuseFormArgs& args);

    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);

    void SetFuses(const std::string& layout, const std::string& bits) override;
    std::string GetFuses(TFuseRead read) override;
    void SetClockSourceItems(const std::string& text) override;

    // The user picked a clock source: the clock-select bits take its pattern.
    void ClockSourceChange();

    QCheckBox* SPIEN;
    TRadioGroup* BrownOut;
    TRadioGroup* BodLevel; // worded for the device the page was created for
    TRadioGroup* ResetDisable;
    TRadioGroup* StartUp; // FSTRT ('E'): no layout holds it
    TRadioGroup* INtCap;  // INTCAP ('J'): no offered layout holds it
    QGroupBox* GroupBox1;
    QComboBox* ClockSource;
    TCheckListBox* CKSEL;
};
