#pragma once
// The general fuse page, for every device of the newer families. Which controls it shows and which
// bits they drive follow the letters of the layouts it is given, never the device's name. All three
// fuse bytes share one routine each way: FuseBitsToControls and ControlsToFuseBits.

#include "fuses/BaseFusePage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TCheckListBox;
class TRadioGroup;

class Tatmega128f : public TBaseFuseForm {
    Q_OBJECT

public:
    explicit Tatmega128f(const TFuseFormArgs& args);

    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);

    void SetFuses(const std::string& layout, const std::string& bits) override;
    void SetExtFuses(const std::string& layout, const std::string& bits) override;
    void SetHighFuses(const std::string& layout, const std::string& bits) override;
    void SetLockBits(const std::string& layout, const std::string& bits) override;
    std::string GetFuses(TFuseRead read) override;
    std::string GetExtFuses(TFuseRead read) override;
    std::string GetHighFuses(TFuseRead read) override;
    std::uint8_t GetLockBits() override;
    // Boot sizes map to entries by order (entry 0 is code 11), brown-out levels too (entry i is
    // code 7 - i); clock sources by the bit pattern each entry starts with.
    void SetBootSizeItems(const std::string& text) override;
    void SetClockSourceItems(const std::string& text) override;
    void SetBODLevelItems(const std::string& text) override;

    // The user picked a clock source: the CKSEL bits of the low fuse take its pattern.
    void ClockSourceChange();

    QTabWidget* PageControl;
    QWidget* TabSheet1; // "Fuses"
    QWidget* LockBits;  // "Lockbits & Boot Options"

    QLabel* Label5;
    QComboBox* LB;
    QLabel* Label6;
    QComboBox* BootBlockB0;
    QLabel* Label10;
    QComboBox* BootBlockB1;
    QLabel* Label7;
    QComboBox* BootSize;
    TRadioGroup* ResetVector;

    QLabel* Label4;
    TCheckListBox* GeneralOptions;
    TRadioGroup* BodLevel;
    QLabel* Label11;
    QComboBox* BODdetlevel;
    QLabel* Label8;
    TCheckListBox* SutList;
    QGroupBox* GroupBox1;
    QLabel* Label13;
    QComboBox* ClockSource;
    QLabel* Label3;
    TCheckListBox* CKSEL;
    QLabel* Label12;
    QLabel* Label9;
    QLabel* MessageLab;

private:
    void FuseBitsToControls(const std::string& layout, const std::string& bits);
    std::string ControlsToFuseBits(std::string bits, TFuseRead read);
    // '0' or '1' for a programmed-when-checked option, asking first where the option needs it.
    char OptionBit(char letter, TFuseRead read);
    // Refuses what the page cannot show before any control changes.
    static void CheckFuseValue(std::string_view what, const std::string& layout, const std::string& bits);

    TFuseQuestions& Questions;
};
