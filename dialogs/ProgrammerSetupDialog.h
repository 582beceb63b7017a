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
class QLayout;
class QPushButton;
class THexEdit;
struct TSetupValues;

// A write-delay override as the dialog takes it: the stored value, 0 standing for the device's
// built-in delay, and that delay.
struct TDelayOverride {
    std::uint8_t Override = 0;
    std::uint8_t Default = 0;
};

class TfWendrix : public QDialog {
    Q_OBJECT

public:
    explicit TfWendrix(QWidget* parent = nullptr);

    void AddPort(const std::string& name);

    // Fills the controls and shows the form modally; true when it was closed with "Ok". Each delay
    // field shows the delay in force: the override, or the device's delay where the override is 0.
    // With linkState 2 (the intelligent programmer's port link) the port is chosen by its name
    // "LPTn", n being portIndex + 1; otherwise by its position.
    bool Execute(std::uint16_t portIndex, std::uint8_t speedIndex, std::uint16_t resetDelay, bool skipFF,
                 TDelayOverride flashTime, TDelayOverride eepromTime, int linkState = 0);

    // -1 when no port is selected.
    int GetPortIndex() const;
    int GetSpeedIndex() const;
    // The overrides to store: 0 while a field still shows the device's delay that Execute or
    // "Defaults" put there, so that another device later gets its own.
    int GetFlashTime() const;
    int GetEEPROMTime() const;
    int GetResetDelay() const;
    bool GetPartialWrite() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A delay field with the device's delay it shows while the override is 0.
    struct TDelayField {
        THexEdit* Edit = nullptr;
        std::uint8_t Default = 0;
        bool ShowsDefault = false;
    };

    QSize DesignedSize(const QLayout& layout, const QRect& screen) const;
    void Button3Click();
    void SelectPort(std::uint16_t portIndex);
    static void ShowDelay(TDelayField& field, TDelayOverride delay);
    static void ShowDefault(TDelayField& field);
    static int OverrideOf(const TDelayField& field);

    QPushButton* Button1;
    QPushButton* Button2;
    TDelayField FlashTime;
    TDelayField EEPROMTime;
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
