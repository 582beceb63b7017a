#include "dialogs/Autoprogd.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

TAutoProgramDialog::TAutoProgramDialog(TISPSettings& settings, QWidget* parent)
    : QDialog(parent), CheckListBox1(new QListWidget(this)), scksel(new QComboBox(this)),
      Button1(new QPushButton(this)), Settings(settings) {}

void TAutoProgramDialog::Execute(bool hasEEPROM, bool, TISPSettings& store) {
    FHasEEPROM = hasEEPROM;
    FStore = &store;
}
void TAutoProgramDialog::LoadChoice(TISPSettings& store) { FStore = &store; }
void TAutoProgramDialog::LoadOptions(TISPSettings& store) { FStore = &store; }
void TAutoProgramDialog::SaveOptions() {}
void TAutoProgramDialog::Button1Click() {}
bool TAutoProgramDialog::Checked(int) const { return false; }
void TAutoProgramDialog::SetChecked(int, bool) {}
bool TAutoProgramDialog::StepEnabled(int) const { return true; }
void TAutoProgramDialog::SetStepEnabled(int, bool) {}
void TAutoProgramDialog::CheckListBox1ClickCheck() {}
