#include "dialogs/CheckSumBox.h"

#include "dialogs/QtText.h"
#include "model/Checksums.h"
#include "model/HexList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>
#include <span>

namespace {

QLabel* Caption(const char* name, const char* text, int left, int top, QWidget* parent) {
    auto* label = new QLabel(ToQ(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, 80, 21);
    return label;
}

QLineEdit* Value(const char* name, int left, int top, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(left, top, 88, 21);
    return edit;
}

// The display text over the first `count` bytes of the buffer.
QString CheckText(const TChecksumAlgorithm& algorithm, THexList& buffer, std::uint32_t count) {
    const std::span<const std::uint8_t> bytes(buffer.DataPtr(0, buffer.Size()), buffer.Size());
    return ToQ(DigestText(ChecksumDigest(algorithm, bytes, count)));
}

} // namespace

TCheckSumBox::TCheckSumBox(QWidget* parent) : QDialog(parent) {
    setObjectName("CheckSumBox");
    setWindowTitle(ToQ("Checksum:"));
    setFixedSize(360, 94);

    Label1 = Caption("Label1", "Flash Buffer:", 8, 8, this);
    FlashCheck = Value("FlashCheck", 88, 8, this);
    Label3 = Caption("Label3", "Used Flash:", 8, 36, this);
    UsedFlash = Value("UsedFlash", 88, 36, this);
    Label2 = Caption("Label2", "EEPROM Buffer:", 184, 8, this);
    EEPROMCheck = Value("EEPROMCheck", 264, 8, this);
    Label4 = Caption("Label4", "Used EEPROM:", 184, 36, this);
    UsedEEPROM = Value("UsedEEPROM", 264, 36, this);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (const TChecksumAlgorithm& algorithm : ChecksumAlgorithms)
        ComboBox1->addItem(ToQ(algorithm.Name));
    ComboBox1->setGeometry(8, 64, 168, 22);

    Button1 = new QPushButton(ToQ("Close"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(272, 62, 80, 25);

    FormCreate();
    // Every change of the list's text, picked or typed, recomputes.
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TCheckSumBox::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TCheckSumBox::FormCreate() {
    ComboBox1->setCurrentIndex(0);
}

void TCheckSumBox::ComboBox1Change() {
    Calculate(FromQ(ComboBox1->currentText()));
}

bool TCheckSumBox::Execute(THexList& flash, THexList* eeprom) {
    FFlash = &flash;
    FEEPROM = eeprom;
    UsedEEPROM->clear();
    EEPROMCheck->clear();
    const bool hasEEPROM = eeprom != nullptr;
    for (QWidget* control : std::initializer_list<QWidget*>{Label2, Label4, EEPROMCheck, UsedEEPROM})
        control->setEnabled(hasEEPROM);
    Calculate(FromQ(ComboBox1->currentText()));
    exec();
    FFlash = nullptr;
    FEEPROM = nullptr;
    return true;
}

void TCheckSumBox::Calculate(const std::string& algorithmName) {
    // Outside a run there are no buffers to sum.
    if (!FFlash) return;
    setCursor(Qt::WaitCursor);
    const TChecksumAlgorithm* algorithm = FindChecksum(algorithmName);
    const auto show = [algorithm](QLineEdit* field, THexList& buffer, std::uint32_t count) {
        if (algorithm) {
            field->setText(CheckText(*algorithm, buffer, count));
        } else {
            field->clear();
        }
    };
    show(FlashCheck, *FFlash, FFlash->Size());
    show(UsedFlash, *FFlash, FFlash->UsedSize());
    if (FEEPROM) {
        show(EEPROMCheck, *FEEPROM, FEEPROM->Size());
        show(UsedEEPROM, *FEEPROM, FEEPROM->UsedSize());
    }
    unsetCursor();
}
