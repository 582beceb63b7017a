#include "dialogs/CalibrationLocationDialog.h"

#include "dialogs/HexEdit.h"
#include "dialogs/QtText.h"
#include "model/Device.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

namespace {

QRadioButton* Choice(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QRadioButton(ToQ(caption), parent);
    button->setObjectName(name);
    return button;
}

QLabel* Note(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(ToQ(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

Tcalibrcform::Tcalibrcform(QWidget* parent) : QDialog(parent) {
    setObjectName("calibrcform");
    setWindowTitle(ToQ("Configure Internal RC Calibrator"));

    RadioButton1 = Choice("RadioButton1", "End of Flash", this);
    RadioButton2 = Choice("RadioButton2", "End of EEPROM", this);
    RadioButton3 = Choice("RadioButton3", "Custom Flash Location", this);
    RadioButton4 = Choice("RadioButton4", "Custom EEPROM Location", this);
    RadioButton1->setChecked(true);

    HexEdit1 = new THexEdit(this);
    HexEdit1->setObjectName("HexEdit1");
    HexEdit1->SetMinValue(0);
    HexEdit1->SetValidate(true);
    QLabel* label1 = Note("Label1", "Location:", this);
    label1->setBuddy(HexEdit1);
    Label3 = Note("Label3", "", this);

    Button1 = new QPushButton(ToQ("OK"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton(ToQ("Cancel"), this);
    Button2->setObjectName("Button2");
    Button2->setAutoDefault(false);

    auto* choices = new QGridLayout;
    choices->addWidget(RadioButton1, 0, 0);
    choices->addWidget(RadioButton2, 0, 1);
    choices->addWidget(RadioButton3, 1, 0);
    choices->addWidget(RadioButton4, 1, 1);
    auto* address = new QHBoxLayout;
    address->addWidget(label1);
    address->addWidget(HexEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(address);
    layout->addWidget(Note("Label2",
                           "This will be the location that the last calibration byte will be written. So if "
                           "there are 4 calibration bytes the address will be reduced by 4 with byte 4 being "
                           "at the last location.",
                           this));
    layout->addWidget(Label3);
    layout->addLayout(buttons);

    connect(RadioButton1, &QRadioButton::clicked, this, [this] { SelectLocation(cm_EndOfFlash); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { SelectLocation(cm_EndOfEEPROM); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { SelectLocation(cm_CustomFlash); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { SelectLocation(cm_CustomEEPROM); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tcalibrcform::Execute(const TDevice& device, std::int32_t flashSize, std::int32_t eepromSize,
                           std::uint8_t& mode, std::int32_t& location) {
    Label3->setText(
        ToQ("The " + device.Name + " has " + std::to_string(device.CalibrationBytes) + " Calibration bytes"));
    FFlashLast = flashSize - 1;
    FEEPROMLast = eepromSize - 1;
    const bool hasEEPROM = eepromSize != 0;
    // An EEPROM choice kept from another device is dropped as never chosen, so the dialog offers
    // the end of the flash rather than its address 0.
    if (!hasEEPROM && (mode == cm_EndOfEEPROM || mode == cm_CustomEEPROM)) {
        mode = cm_None;
        location = NoCalibrationLocation;
    }
    RadioButton2->setEnabled(hasEEPROM);
    RadioButton4->setEnabled(hasEEPROM);
    // A mode the dialog has no choice for (the instruction form) shows as never chosen.
    const bool custom = mode == cm_CustomFlash || mode == cm_CustomEEPROM;
    SelectLocation(mode <= cm_CustomEEPROM ? mode : std::uint8_t{cm_None});
    // Only a chosen address shows as kept; the ends are this device's last addresses, whatever
    // location a project for another device kept.
    if (location != NoCalibrationLocation && custom)
        HexEdit1->SetValue(location < 0 ? 0 : static_cast<std::uint32_t>(location));
    if (exec() != QDialog::Accepted) return false;
    location = static_cast<std::int32_t>(HexEdit1->GetValue());
    mode = CheckedMode();
    return true;
}

void Tcalibrcform::SelectLocation(std::uint8_t mode) {
    switch (mode) {
    case cm_None:
    case cm_EndOfFlash:
        RadioButton1->setChecked(true);
        HexEdit1->SetMaxValue(FFlashLast);
        HexEdit1->SetValue(FFlashLast < 0 ? 0 : static_cast<std::uint32_t>(FFlashLast));
        HexEdit1->setEnabled(false);
        break;
    case cm_EndOfEEPROM:
        RadioButton2->setChecked(true);
        HexEdit1->SetMaxValue(FEEPROMLast);
        HexEdit1->SetValue(FEEPROMLast < 0 ? 0 : static_cast<std::uint32_t>(FEEPROMLast));
        HexEdit1->setEnabled(false);
        break;
    case cm_CustomFlash:
        RadioButton3->setChecked(true);
        HexEdit1->setEnabled(true);
        HexEdit1->SetMaxValue(FFlashLast);
        break;
    case cm_CustomEEPROM:
        RadioButton4->setChecked(true);
        HexEdit1->setEnabled(true);
        HexEdit1->SetMaxValue(FEEPROMLast);
        break;
    default:
        break;
    }
}

std::uint8_t Tcalibrcform::CheckedMode() const {
    if (RadioButton2->isChecked()) return cm_EndOfEEPROM;
    if (RadioButton3->isChecked()) return cm_CustomFlash;
    if (RadioButton4->isChecked()) return cm_CustomEEPROM;
    return cm_EndOfFlash;
}
