#include "dialogs/CheckSumBox.h"

#include "dialogs/QtText.h"
#include "model/Checksums.h"
#include "model/MemoryImage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <span>

namespace {

QLabel* Caption(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(ToQ(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// At least the form's 88 px, and wide enough for a 32-bit checksum in the dialog's font.
QLineEdit* Value(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    int digit = 0;
    for (const QChar c : QStringLiteral("0123456789ABCDEF"))
        digit = std::max(digit, edit->fontMetrics().horizontalAdvance(c));
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    edit->setFixedWidth(std::max(88, 8 * digit + margins.left() + margins.right() + 8));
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

    Label1 = Caption("Label1", "Flash Buffer:", this);
    FlashCheck = Value("FlashCheck", this);
    Label3 = Caption("Label3", "Used Flash:", this);
    UsedFlash = Value("UsedFlash", this);
    Label2 = Caption("Label2", "EEPROM Buffer:", this);
    EEPROMCheck = Value("EEPROMCheck", this);
    Label4 = Caption("Label4", "Used EEPROM:", this);
    UsedEEPROM = Value("UsedEEPROM", this);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (const TChecksumAlgorithm& algorithm : ChecksumAlgorithms)
        ComboBox1->addItem(ToQ(algorithm.Name));

    Button1 = new QPushButton(ToQ("Close"), this);
    Button1->setObjectName("Button1");

    // The form's two columns of captions and values, the list and the button below; the dialog takes
    // the size its texts need in its font.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(FlashCheck, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(EEPROMCheck, 0, 3);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(UsedFlash, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(UsedEEPROM, 1, 3);
    grid->addWidget(ComboBox1, 2, 0, 1, 2);
    grid->addWidget(Button1, 2, 3, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);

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
