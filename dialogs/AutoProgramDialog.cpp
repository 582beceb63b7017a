#include "dialogs/AutoProgramDialog.h"

#include "dialogs/Notes.h"
#include "dialogs/QtText.h"
#include "model/SettingsStore.h"
#include "programmer/ParallelPortDriver.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr const char* StepSection = "AUTOPROGRAM";

constexpr const char* StepCaptions[AutoProgramStepCount] = {
    "Reload Files",
    "Program fuses first",
    "Read EEPROM",
    "Erase Device",
    "Copy RC Calibration Byte",
    "Increment Serial Number",
    "Program Flash Memory",
    "Flash Verification",
    "Program EEPROM Memory",
    "EEPROM Verification",
    "Program Fuses",
    "Program Lockbits",
    "Run",
};
constexpr const char* PagelessFlashCaption = "Program & Verify Flash Memory";

// Keys of items 2 to 12 before version 2; item 0 was "0" and item 1 did not exist.
constexpr const char* OldKeys[] = {"1", "2", "10", "9", "3", "4", "5", "6", "7", "8", "11"};
constexpr int LayoutVersion = 2;

// The steps that need the device's EEPROM.
constexpr int EEPROMSteps[] = {as_ReadEEPROM, as_ProgramEEPROM, as_VerifyEEPROM};

constexpr const char* Speeds[] = {"Fastest (Greater than 8MHz)",
                                  "Fast",
                                  "Medium Fast",
                                  "Medium",
                                  "Medium Slow",
                                  "Slow",
                                  "Very Slow",
                                  "Slowest"};

} // namespace

// A dialog border: a title and no title-bar buttons, and a size of its own, so no desktop offers to
// maximise it either.
TAutoProgramDialog::TAutoProgramDialog(TISPSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Settings(settings) {
    setObjectName("AutoProgramDialog");
    setWindowTitle(ToQ("Auto Program Options"));

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName("CheckListBox1");
    for (const char* caption : StepCaptions) {
        auto* item = new QListWidgetItem(ToQ(caption), CheckListBox1);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // Every step in view, whatever the font.
    CheckListBox1->setMinimumHeight(CheckListBox1->sizeHintForRow(0) * CheckListBox1->count() +
                                    2 * CheckListBox1->frameWidth());

    auto* speed = new QGroupBox(ToQ("Programmer ISP Speed"), this);
    scksel = new QComboBox(speed);
    scksel->setObjectName("scksel");
    for (const char* name : Speeds)
        scksel->addItem(ToQ(name));
    scksel->setCurrentIndex(-1);
    QLabel* speedNote = SpeedNote(speed);
    auto* speedLayout = new QVBoxLayout(speed);
    speedLayout->addWidget(scksel);
    speedLayout->addWidget(speedNote);

    Button1 = new QPushButton(ToQ("OK"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckListBox1);
    layout->addWidget(Note("Programming fuses first will ensure that the maximum programming speed for your "
                           "selected CKSEL settings are written before the device starts to program.",
                           this));
    layout->addWidget(speed);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Programmatic changes block the list's signals, so this sees the user's clicks only.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1ClickCheck(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TAutoProgramDialog::Execute(bool hasEEPROM, bool flashWithoutPages, TISPSettings& store) {
    LoadChoice(store);
    FHasEEPROM = hasEEPROM;
    {
        const QSignalBlocker quiet(CheckListBox1);
        CheckListBox1->item(as_ProgramFlash)
            ->setText(ToQ(flashWithoutPages ? PagelessFlashCaption : StepCaptions[as_ProgramFlash]));
    }
    if (scksel->currentIndex() < 0) scksel->setCurrentIndex(SpeedIndex);
    for (int item = as_ProgramFusesFirst; item < AutoProgramStepCount; ++item)
        if (!StepEnabled(item)) SetChecked(item, false);
    if (exec() != QDialog::Accepted) return;
    // The list shows the speed the programmer uses, so a choice made in it is taken.
    if (scksel->currentIndex() >= 0) SpeedIndex = static_cast<std::uint8_t>(scksel->currentIndex());
    Settings.WriteValue("PROJECT", "Version", LayoutVersion, EnvironmentGroup);
    SaveOptions();
}

void TAutoProgramDialog::LoadChoice(TISPSettings& store) {
    if (Settings.ReadInteger("PROJECT", "Version", 1) == LayoutVersion) {
        LoadOptions(store);
        return;
    }
    FStore = &store;
    SetChecked(as_ReloadFiles, store.ReadBoolean(StepSection, "0", false));
    SetChecked(as_ProgramFusesFirst, false);
    int item = as_ReadEEPROM;
    for (const char* key : OldKeys)
        SetChecked(item++, store.ReadBoolean(StepSection, key, false));
}

void TAutoProgramDialog::LoadOptions(TISPSettings& store) {
    FStore = &store;
    for (int item = 0; item < AutoProgramStepCount; ++item)
        SetChecked(item, store.ReadBoolean(StepSection, std::to_string(item), false));
}

void TAutoProgramDialog::SaveOptions() {
    if (!FStore) return;
    for (int item = 0; item < AutoProgramStepCount; ++item)
        FStore->WriteValue(StepSection, std::to_string(item), Checked(item), EnvironmentGroup);
}

void TAutoProgramDialog::Button1Click() {
    accept();
}

bool TAutoProgramDialog::Checked(int item) const {
    return CheckListBox1->item(item)->checkState() == Qt::Checked;
}

void TAutoProgramDialog::SetChecked(int item, bool on) {
    const QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TAutoProgramDialog::StepEnabled(int item) const {
    return CheckListBox1->item(item)->flags().testFlag(Qt::ItemIsEnabled);
}

void TAutoProgramDialog::SetStepEnabled(int item, bool on) {
    const QSignalBlocker quiet(CheckListBox1);
    QListWidgetItem* step = CheckListBox1->item(item);
    step->setFlags(on ? step->flags() | Qt::ItemIsEnabled : step->flags() & ~Qt::ItemIsEnabled);
}

// A device without EEPROM cannot run the EEPROM steps, so they are never left checked.
void TAutoProgramDialog::CheckListBox1ClickCheck() {
    if (FHasEEPROM) return;
    for (int item : EEPROMSteps)
        SetChecked(item, false);
}
