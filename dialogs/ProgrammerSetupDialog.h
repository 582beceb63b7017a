#pragma once
// The programmer setup dialog: port, programming speed, reset delay, write-delay overrides and the
// skip option. It holds nothing beyond its controls: every value comes in through Execute and goes
// out through the getters.

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QPushButton;
class THexEdit;
struct TSetupValues;

class TfWendrix : public QDialog {
    Q_OBJECT

public:
    explicit TfWendrix(QWidget* parent = nullptr);

    void AddPort(const std::string& name);

    // Fills the controls and shows the form modally; true when it was closed with "Ok". The delay
    // overrides are shown as given, 0 standing for the device's built-in delay. With linkState 2
    // (the intelligent programmer's port link) the port is chosen by its name "LPTn", n being
    // portIndex + 1; otherwise by its position.
    bool Execute(std::uint16_t portIndex, std::uint8_t speedIndex, std::uint16_t resetDelay, bool skipFF,
                 std::uint8_t flashTime, std::uint8_t eepromTime, int linkState = 0);

    // -1 when no port is selected.
    int GetPortIndex() const;
    int GetSpeedIndex() const;
    int GetFlashTime() const;
    int GetEEPROMTime() const;
    int GetResetDelay() const;
    bool GetPartialWrite() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Button3Click();
    void SelectPort(std::uint16_t portIndex);

    QPushButton* Button1;
    QPushButton* Button2;
    THexEdit* FlashTime;
    THexEdit* EEPROMTime;
    QPushButton* Button3;
    QComboBox* PortSelector;
    THexEdit* BODResetDelay;
    QPushButton* Advanced;
    QComboBox* scksel;
    QCheckBox* PartialWriteBox;
    int LinkState = 0;
};

// The setup dialog as the driver host runs it: the ports, the current entries, the overrides and the
// link go in from values; on "Ok" the entries come back into values and the result is true.
bool RunWendrixSetup(QWidget* parent, TSetupValues& values);
