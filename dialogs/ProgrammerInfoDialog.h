#pragma once
// The programmer information dialog: the programmer's software and firmware revisions and any
// further lines it reports, with a button that copies all of it as text.

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TFISPStat : public QDialog {
    Q_OBJECT

public:
    explicit TFISPStat(QWidget* parent = nullptr);

    // Shows the revisions, appends the lines and shows the form modally.
    void Execute(const std::string& softwareRevision, const std::string& firmwareRevision,
                 const std::vector<std::string>& lines);

private:
    void Button2Click();

    QLabel* SoftRev;
    QLabel* FirmRev;
    QListWidget* AddInfo;
    QPushButton* Button2;
    QPushButton* Button1;
};

// The information dialog as the driver host shows it.
void RunISPInformation(QWidget* parent, const std::string& softwareRevision,
                       const std::string& firmwareRevision, const std::vector<std::string>& lines);
