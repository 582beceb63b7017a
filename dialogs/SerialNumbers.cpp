#include "dialogs/SerialNumbers.h"

#include "dialogs/HexEdit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TSerialNum::TSerialNum(THexWindow* flashViewer, THexWindow* eepromViewer,
                       std::function<void(const std::string&)> inform, QWidget* parent)
    : QDialog(parent), rgSerialNumMode(new QButtonGroup(this)), rgSerialNumSize(new QButtonGroup(this)),
      RadioGroup1(new QButtonGroup(this)), heCurrentSerial(new THexEdit(this)),
      heSerialLocation(new THexEdit(this)), Label1(new QLabel(this)), Label2(new QLabel(this)),
      Button2(new QPushButton(this)), Button1(new QPushButton(this)), Button3(new QPushButton(this)),
      SizeBox(new QGroupBox(this)), FlashViewer(flashViewer), EEPROMViewer(eepromViewer),
      Inform(std::move(inform)) {}

void TSerialNum::Button2Click() {}
void TSerialNum::Button1Click() {}
void TSerialNum::Button3Click() {}
void TSerialNum::WriteSerial(THexList&) {}
std::uint32_t TSerialNum::CurrentSerial() const { return heCurrentSerial->GetValue(); }
void TSerialNum::SetCurrentSerial(std::uint32_t value) { heCurrentSerial->SetValue(value); }
std::uint32_t TSerialNum::SerialLocation() const { return heSerialLocation->GetValue(); }
void TSerialNum::SetSerialLocation(std::uint32_t value) { heSerialLocation->SetValue(value); }
TSerialMode TSerialNum::Mode() const { return sm_Disabled; }
void TSerialNum::SetMode(int) {}
int TSerialNum::SizeItem() const { return 0; }
void TSerialNum::SetSizeItem(int) {}
void TSerialNum::SaveSettings(TISPSettings&) const {}
void TSerialNum::LoadSettings(const TISPSettings&) {}
void TSerialNum::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void TSerialNum::keyPressEvent(QKeyEvent* event) { QDialog::keyPressEvent(event); }
void TSerialNum::rgSerialNumModeClick() {}
void TSerialNum::RadioGroup1Click() {}
void TSerialNum::FormShow() {}
THexWindow* TSerialNum::ViewerOf(TSerialMode) const { return FlashViewer ? FlashViewer : EEPROMViewer; }
