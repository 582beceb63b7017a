#pragma once
// The serial-numbering form: whether and where each programmed chip gets its own number. All its
// settings live in its controls; it is made once and only hidden when closed, so the auto-program
// run and the project file find them while it is not shown.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QButtonGroup;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class THexEdit;
class THexList;
class THexWindow;
class TISPSettings;

// Items of the mode group.
enum TSerialMode : int { sm_Disabled = 0, sm_Flash = 1, sm_EEPROM = 2 };

class TSerialNum : public QDialog {
    Q_OBJECT

public:
    // The serial goes into the buffer shown by one of the two views (not owned; a view without a
    // buffer counts as an empty one). `inform` shows an information box with one OK button.
    // While `operationRunning` answers true, the user's OK, Cancel and Clear (buttons and Enter)
    // are refused with the box, so nothing the running operation works on changes under it.
    TSerialNum(THexWindow* flashViewer, THexWindow* eepromViewer,
               std::function<void(const std::string&)> inform, std::function<bool()> operationRunning,
               QWidget* parent = nullptr);

    // "OK": writes the current serial into the buffer of the mode and hides the form; true when it
    // wrote, or numbering is "Disabled". A serial that does not fit wholly inside that buffer is
    // refused with the information box: false, nothing written, the form as it was. Never raises.
    bool Button2Click();
    // "Cancel": Clear, then hide; serial numbering is off afterwards.
    void Button1Click();
    // "Clear": mode "Disabled", both numbers 0.
    void Button3Click();
    // Writes the current serial at the location, most significant byte first, and repaints both
    // views. Raises the buffer's range error, before writing anything, when it does not fit.
    void WriteSerial(THexList& buffer);

    std::uint32_t CurrentSerial() const;
    void SetCurrentSerial(std::uint32_t value);
    std::uint32_t SerialLocation() const;
    void SetSerialLocation(std::uint32_t value);
    TSerialMode Mode() const;
    // Out-of-range items are brought into 0..2.
    void SetMode(int item);
    int SizeItem() const;
    void SetSizeItem(int item);

    // The project keys "SERIALNUMBER", "SERIALLOC", "SERIALMODE" and "SERIALSIZE" of "CONFIG":
    // written into the project group, read with the default 0.
    void SaveSettings(TISPSettings& store) const;
    void LoadSettings(const TISPSettings& store);

    QButtonGroup* rgSerialNumMode;
    QButtonGroup* rgSerialNumSize;
    QButtonGroup* RadioGroup1;
    THexEdit* heCurrentSerial;
    THexEdit* heSerialLocation;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button2;
    QPushButton* Button1;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rgSerialNumModeClick();
    void RadioGroup1Click();
    void FormShow();
    // False, with the box, while an operation runs.
    bool UserMayChange() const;
    THexWindow* ViewerOf(TSerialMode mode) const;

    QGroupBox* SizeBox;
    THexWindow* FlashViewer;
    THexWindow* EEPROMViewer;
    std::function<void(const std::string&)> Inform;
    std::function<bool()> OperationRunning;
};
