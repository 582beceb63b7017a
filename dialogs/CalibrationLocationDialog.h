#pragma once
// Where the chip's RC calibration bytes are copied: the end of the flash or EEPROM image, or a
// chosen address in either. The address is that of the last calibration byte.

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;
class TDevice;
class THexEdit;

// Location modes as the project stores them; 0 (never chosen) shows like 1.
enum TCalibrationMode : std::uint8_t {
    cm_None = 0,
    cm_EndOfFlash = 1,
    cm_EndOfEEPROM = 2,
    cm_CustomFlash = 3,
    cm_CustomEEPROM = 4,
};
// The stored location when none was chosen.
inline constexpr std::int32_t NoCalibrationLocation = -1;

class Tcalibrcform : public QDialog {
    Q_OBJECT

public:
    explicit Tcalibrcform(QWidget* parent = nullptr);

    // Shows the choice for `device` modally. True on OK, with mode (1 to 4) and location set from
    // the dialog; "End of Flash" and "End of EEPROM" show and return the memory's last address. On
    // Cancel false, with mode and location as passed, except that an EEPROM choice on a device
    // without EEPROM has become mode 0, never chosen.
    bool Execute(const TDevice& device, std::int32_t flashSize, std::int32_t eepromSize, std::uint8_t& mode,
                 std::int32_t& location);
    // Checks the radio button of `mode` and sets the address edit's range; other modes change nothing.
    void SelectLocation(std::uint8_t mode);

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    THexEdit* HexEdit1;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    // 1 to 4 by the checked radio button.
    std::uint8_t CheckedMode() const;

    std::int32_t FFlashLast = -1;
    std::int32_t FEEPROMLast = -1;
};
