#pragma once
// The fuse page of ATmega161, ATmega163 and ATmega323: brown-out, reset vector and clock select of the
// low fuse; boot size, reset vector, EESAVE, JTAGEN and OCDEN of the high fuse; lock bits LB1/LB2
// through the base's selector and the boot-lock bits BLB0x/BLB1x in lists of their own. A checked
// CKSEL entry or check box is a programmed bit ('0').

#include "fuses/BaseFusePage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class TCheckListBox;
class TRadioGroup;

class Tfmega83163 : public TBaseFuseForm {
    Q_OBJECT

public:
    explicit Tfmega83163(const TFuseFormArgs& args);

    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);

    void SetFuses(const std::string& layout, const std::string& bits) override;
    void SetHighFuses(const std::string& layout, const std::string& bits) override;
    void SetLockBits(const std::string& layout, const std::string& bits) override;
    std::string GetFuses(TFuseRead read) override;
    std::string GetHighFuses(TFuseRead read) override;
    std::uint8_t GetLockBits() override;
    // Boot sizes map to entries by order: line 1 is code 11. Clock sources by their pattern.
    void SetBootSizeItems(const std::string& text) override;
    void SetClockSourceItems(const std::string& text) override;

    // The user picked a clock source: the clock-select bits take its pattern.
    void ClockSourceChange();

    QLabel* Label3; // "Fuses"
    TRadioGroup* BrownOut;
    TRadioGroup* BodLevel;
    TRadioGroup* ResetVector;
    QLabel* Label7;
    QComboBox* BootSize;
    QCheckBox* JTAGEN;
    QCheckBox* EESAVE;
    QCheckBox* OCDEN;
    QCheckBox* SPIEN;
    QGroupBox* GroupBox1;
    QLabel* Label13;
    QComboBox* ClockSource;
    QLabel* Label2;
    TCheckListBox* CKSEL;
    QLabel* Label8; // "Lockbits"
    QFrame* Panel1;
    QLabel* Label4;
    QGroupBox* BootBlock;
    QLabel* Label5;
    QComboBox* BootBlockB0;
    QLabel* Label6;
    QComboBox* BootBlockB1;
};
