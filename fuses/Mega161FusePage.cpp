#include "fuses/Mega161FusePage.h"

#include "fuses/CheckListBox.h"
#include "fuses/ClockSelect.h"
#include "fuses/FuseBit.h"
#include "fuses/LockList.h"
#include "fuses/PickList.h"
#include "fuses/RadioGroup.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include <initializer_list>
#include <utility>

namespace {

// The base's selector serves as the list of LB1 and LB2.
struct TLockList {
    QComboBox* Tfmega83163::*List;
    char First;
    char Second;
};

constexpr TLockList LockLists[] = {
    {&Tfmega83163::SecuritySelector, 'T', 'U'},
    {&Tfmega83163::BootBlockB0, 'V', 'W'},
    {&Tfmega83163::BootBlockB1, 'X', 'Y'},
};

QLabel* Heading(const char* caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    return label;
}

} // namespace

Tfmega83163::Tfmega83163(const TFuseFormArgs& args) : TBaseFuseForm(args) {
    Label1->setText("ISP Lock bits:");

    Label3 = Heading("Fuses", this);
    BrownOut = new TRadioGroup("Brown Out:", {"Disabled", "Enabled"}, this);
    BodLevel = new TRadioGroup("Brown Out Level:", {"2.7V (Fuse Clear)", "4.0V (Fuse Set)"}, this);
    BodLevel->SetItemIndex(0);
    ResetVector = new TRadioGroup("Reset Vector", {"Application ($0000)   ", "Boot Block"}, this);
    ResetVector->SetItemIndex(0);
    Label7 = new QLabel("Boot Block Size:", this);
    BootSize = NewPickList(
        {"128 Words - 2 Pages", "256 Words - 4 Pages", "512 Words - 8 Pages", "1024 Words - 16 Pages"}, this);
    JTAGEN = new QCheckBox("JTAG Enable", this);
    EESAVE = new QCheckBox("EEPROM Save", this);
    OCDEN = new QCheckBox("OCDEN", this);
    for (QCheckBox* box : {JTAGEN, EESAVE, OCDEN})
        box->hide();
    SPIEN = new QCheckBox("Serial Programming Enabled", this);
    SPIEN->setChecked(true);

    GroupBox1 = new QGroupBox("Clock Sources:", this);
    Label13 = new QLabel("Device Clock Select:", GroupBox1);
    ClockSource = new QComboBox(GroupBox1);
    ClockSource->setPlaceholderText("Calibrated Internal RC Oscillator 8MHz");
    connect(ClockSource, &QComboBox::activated, this, [this] { ClockSourceChange(); });
    Label2 = new QLabel("CKSEL:", GroupBox1);
    CKSEL = new TCheckListBox(GroupBox1);
    CKSEL->setFlow(QListView::LeftToRight);
    CKSEL->setMaximumHeight(CKSEL->fontMetrics().height() * 3);
    CKSEL->setEnabled(false);
    AddClockSelectEntries(*CKSEL, TClockSelectOrder::Cksel0First);
    auto* clockColumn = new QVBoxLayout(GroupBox1);
    for (QWidget* control : std::initializer_list<QWidget*>{Label13, ClockSource, Label2, CKSEL})
        clockColumn->addWidget(control);

    Label8 = Heading("Lockbits", this);
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label4 = new QLabel("ISP Lockbits", Panel1);
    (new QHBoxLayout(Panel1))->addWidget(Label4);

    BootBlock = new QGroupBox("Boot Block Lock Bits:", this);
    Label5 = new QLabel("Application:", BootBlock);
    BootBlockB0 = NewPickList({"Mode 1 - No Restrictions", "Mode 2 - No Boot Section SPM writes to App",
                               "Mode 3 - Mode 2 + Mode 4", "Mode 4 - No Boot Section LPM to App"},
                              BootBlock);
    Label6 = new QLabel("Boot Loader:", BootBlock);
    BootBlockB1 = NewPickList({"Mode 1 - No Restrictions", "Mode 2 - No App SPM writes to Boot Loader.",
                               "Mode 3 - Mode 2 + Mode 4", "Mode 4 - No App LPM to Boot Loader."},
                              BootBlock);
    auto* bootRows = new QFormLayout(BootBlock);
    bootRows->addRow(Label5, BootBlockB0);
    bootRows->addRow(Label6, BootBlockB1);

    BootSize->setCurrentIndex(0);
    BrownOut->SetItemIndex(0);
    BootBlockB0->setCurrentIndex(0);
    BootBlockB1->setCurrentIndex(0);

    // Fuses above the base's lock-mode row, the rest of the lock area below it.
    auto* page = static_cast<QBoxLayout*>(layout());
    int at = 0;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label3, BrownOut, BodLevel, ResetVector, Label7, BootSize, JTAGEN,
                                         EESAVE, OCDEN, SPIEN, GroupBox1, Label8, Panel1})
        page->insertWidget(at++, control);
    page->insertWidget(at + 1, BootBlock);
}

TBaseFuseForm* Tfmega83163::CreateFuseForm(const TFuseFormArgs& args) {
    return new Tfmega83163(args);
}

void Tfmega83163::SetFuses(const std::string& layout, const std::string& bits) {
    CheckValue("low fuse", layout, bits);
    FLowLayout = layout;
    const auto holds = [&layout](char letter) { return LayoutPosition(layout, letter) >= 0; };
    const auto highHolds = [this](char letter) { return LayoutPosition(FHighLayout, letter) >= 0; };
    const auto bit = [&](char letter) { return LayoutBit(bits, layout, letter); };

    SPIEN->setEnabled(holds('K'));
    SPIEN->setVisible(holds('K'));
    const unsigned code = ShowClockSelect(*CKSEL, layout, bits, '0', TClockSelectOrder::Cksel0First);
    // Boot size and reset vector belong to the high fuse where the device has one: until that is
    // shown they are off, and later low values leave them alone.
    if (holds('O')) {
        Label7->show();
        BootSize->show();
    } else if (!highHolds('O')) {
        ResetVector->setEnabled(false);
        Label7->hide();
        BootSize->hide();
    }
    BrownOut->setEnabled(holds('H'));
    BodLevel->setEnabled(holds('H'));
    if (holds('H')) {
        ShowFuseBit(*BrownOut, bit('H'));
        ShowFuseBit(*BodLevel, bit('I'));
    }
    if (holds('N')) {
        ResetVector->setEnabled(true);
        ShowFuseBit(*ResetVector, bit('N'));
    } else if (!highHolds('N')) {
        ResetVector->setEnabled(false);
    }
    ClockSource->setPlaceholderText(QString());
    SelectClockSource(*ClockSource, code);
}

void Tfmega83163::SetHighFuses(const std::string& layout, const std::string& bits) {
    CheckValue("high fuse", layout, bits);
    FHighLayout = layout;
    const auto holds = [&layout](char letter) { return LayoutPosition(layout, letter) >= 0; };
    const auto bit = [&](char letter) { return LayoutBit(bits, layout, letter); };

    for (auto [box, letter] : {std::pair{EESAVE, 'Q'}, std::pair{JTAGEN, 'Z'}, std::pair{OCDEN, 'G'}}) {
        box->setEnabled(holds(letter));
        box->setVisible(holds(letter));
        if (holds(letter)) ShowFuseBit(*box, bit(letter));
    }
    BootSize->setEnabled(holds('P'));
    BootSize->setVisible(holds('P'));
    Label7->setVisible(holds('P'));
    if (holds('P')) BootSize->setCurrentIndex(3 - ((bit('P') == '1' ? 2 : 0) + (bit('O') == '1' ? 1 : 0)));
    if (holds('N')) {
        ResetVector->setEnabled(true);
        ShowFuseBit(*ResetVector, bit('N'));
    }
}

std::string Tfmega83163::GetFuses(TFuseRead) {
    std::string bits = FLowLayout;
    for (char& c : bits) {
        switch (c) {
        case 'A':
        case 'B':
        case 'C':
        case 'F':
            c = ClockSelectDigit(*CKSEL, c, '0');
            break;
        case 'H':
            c = FuseBitOf(*BrownOut);
            break;
        case 'I':
            c = FuseBitOf(*BodLevel);
            break;
        case 'N':
            c = FuseBitOf(*ResetVector);
            break;
        default:
            break;
        }
    }
    return bits;
}

std::string Tfmega83163::GetHighFuses(TFuseRead) {
    const int bootSize = BootSize->currentIndex();
    std::string bits = FHighLayout;
    for (char& c : bits) {
        switch (c) {
        case 'G':
            c = FuseBitOf(*OCDEN);
            break;
        case 'Z':
            c = FuseBitOf(*JTAGEN);
            break;
        case 'Q':
            c = FuseBitOf(*EESAVE);
            break;
        case 'N':
            c = FuseBitOf(*ResetVector);
            break;
        case 'P':
            c = bootSize == 0 || bootSize == 1 ? '1' : '0';
            break;
        case 'O':
            c = bootSize == 0 || bootSize == 2 ? '1' : '0';
            break;
        default:
            break;
        }
    }
    return bits;
}

void Tfmega83163::SetLockBits(const std::string& layout, const std::string& bits) {
    CheckValue("lock bits", layout, bits);
    FLockLayout = layout;
    for (const TLockList& lock : LockLists) {
        QComboBox* list = this->*lock.List;
        // The selector has no entry for LB1 unprogrammed with LB2 programmed: it keeps its mode.
        const int entry = LockListEntry(*list, layout, bits, lock.First, lock.Second);
        if (entry >= 0) list->setCurrentIndex(entry);
    }
}

std::uint8_t Tfmega83163::GetLockBits() {
    // Only the lock letters change; the layout's fixed bits stay as the layout has them.
    std::string bits = FLockLayout;
    for (const TLockList& lock : LockLists)
        PutLockListEntry(bits, *(this->*lock.List), lock.First, lock.Second);
    return static_cast<std::uint8_t>(BinStrToInt(bits));
}

void Tfmega83163::SetBootSizeItems(const std::string& text) {
    ReplaceEntries(*BootSize, text);
}

void Tfmega83163::SetClockSourceItems(const std::string& text) {
    ReplaceEntries(*ClockSource, text);
}

void Tfmega83163::ClockSourceChange() {
    TakeClockSource(*ClockSource, CKSEL->Count());
}
