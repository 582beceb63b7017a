#pragma once
// The auto-program options: which of the thirteen fixed steps a run performs. The choice lives in
// the settings store under "AUTOPROGRAM", one Boolean per step keyed by its item index; stores
// written before "PROJECT"/"Version" 2 used other keys, which are still read.

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class TISPSettings;

// The steps in run order; the item index is also the settings key.
enum TAutoStep : int {
    as_ReloadFiles = 0,
    as_ProgramFusesFirst,
    as_ReadEEPROM,
    as_EraseDevice,
    as_CopyCalibration,
    as_IncrementSerial,
    as_ProgramFlash,
    as_VerifyFlash,
    as_ProgramEEPROM,
    as_VerifyEEPROM,
    as_ProgramFuses,
    as_ProgramLockbits,
    as_Run,
};
inline constexpr int AutoProgramStepCount = 13;

class TAutoProgramDialog : public QDialog {
    Q_OBJECT

public:
    // `settings` is the main store, which holds "PROJECT"/"Version".
    explicit TAutoProgramDialog(TISPSettings& settings, QWidget* parent = nullptr);

    // Loads the choice (LoadChoice), names the flash step, shows the programming speed, unchecks
    // the disabled steps and shows the dialog modally; OK stores version 2 and the choice.
    void Execute(bool hasEEPROM, bool flashWithoutPages, TISPSettings& store);
    // The choice as the store holds it, in whichever key layout "PROJECT"/"Version" names; the
    // store is remembered for SaveOptions.
    void LoadChoice(TISPSettings& store);
    // Version-2 layout: every item from "AUTOPROGRAM" / its index (default false).
    void LoadOptions(TISPSettings& store);
    // Every item's check into the remembered store, as a Boolean, group 1 for new entries.
    void SaveOptions();
    // "OK".
    void Button1Click();

    bool Checked(int item) const;
    void SetChecked(int item, bool on);
    bool StepEnabled(int item) const;
    void SetStepEnabled(int item, bool on);

    QListWidget* CheckListBox1;
    QComboBox* scksel;
    QPushButton* Button1;

private:
    void CheckListBox1ClickCheck();

    TISPSettings& Settings;
    TISPSettings* FStore = nullptr;
    bool FHasEEPROM = true;
};
