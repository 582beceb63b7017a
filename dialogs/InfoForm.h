#pragma once
// A plain information form: a text with buttons to copy it and to close. The program creates one
// at start and keeps it for the whole run.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TPrintStatusD : public QDialog {
    Q_OBJECT

public:
    explicit TPrintStatusD(QWidget* parent = nullptr);

private:
    void CopyClick();

    QPlainTextEdit* Memo;
    QPushButton* CopyButton;
    QPushButton* CloseButton;
};
