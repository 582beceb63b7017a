#include "dialogs/interrcf.h"

#include "dialogs/HexEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Tcalibrcform::Tcalibrcform(QWidget* parent)
    : QDialog(parent), RadioButton1(new QRadioButton(this)), RadioButton2(new QRadioButton(this)),
      RadioButton3(new QRadioButton(this)), RadioButton4(new QRadioButton(this)), HexEdit1(new THexEdit(this)),
      Label3(new QLabel(this)), Button1(new QPushButton(this)), Button2(new QPushButton(this)) {}

bool Tcalibrcform::Execute(const TDevice&, std::int32_t flashSize, std::int32_t eepromSize, std::uint8_t&,
                           std::int32_t&) {
    FFlashLast = flashSize - 1;
    FEEPROMLast = eepromSize - 1;
    return false;
}
void Tcalibrcform::SelectLocation(std::uint8_t) {}
std::uint8_t Tcalibrcform::CheckedMode() const { return cm_EndOfFlash; }
