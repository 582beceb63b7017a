#pragma once
// The checksum dialog: one algorithm, picked by name from an editable list, over the whole flash and
// EEPROM buffers and over their used parts. The program creates one at start and keeps it for the
// whole run, so the algorithm last used stays selected.

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class THexList;

class TCheckSumBox : public QDialog {
    Q_OBJECT

public:
    explicit TCheckSumBox(QWidget* parent = nullptr);

    // Computes the four values and shows the dialog modally; without an EEPROM buffer its fields stay
    // empty and disabled. The buffers are held only while the dialog runs.
    bool Execute(THexList& flash, THexList* eeprom);
    // Recomputes the fields with the algorithm of that name; a name of no algorithm empties them.
    void Calculate(const std::string& algorithmName);

    QLabel* Label1;
    QLineEdit* FlashCheck;
    QLabel* Label3;
    QLineEdit* UsedFlash;
    QLabel* Label2;
    QLineEdit* EEPROMCheck;
    QLabel* Label4;
    QLineEdit* UsedEEPROM;
    QComboBox* ComboBox1;
    QPushButton* Button1;

private:
    void FormCreate();
    void ComboBox1Change();

    THexList* FFlash = nullptr;
    THexList* FEEPROM = nullptr;
};
