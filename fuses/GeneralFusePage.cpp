#include "fuses/GeneralFusePage.h"

#include "dialogs/ProgramFonts.h"
#include "dialogs/QtText.h"
#include "fuses/CheckListBox.h"
#include "fuses/ClockSelect.h"
#include "fuses/GeneralOptions.h"
#include "fuses/LockList.h"
#include "fuses/PickList.h"
#include "fuses/RadioGroup.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <stdexcept>

namespace {

constexpr const char* SpienNote =
    "The SPIEN fuse is not programmable in Serial ISP mode and so has been removed "
    "from the fuse options display";

struct TLockList {
    QComboBox* Tatmega128f::*List;
    QLabel* Tatmega128f::*Label; // null: always shown
    char First;
    char Second;
};

constexpr TLockList LockLists[] = {
    {&Tatmega128f::LB, nullptr, 'T', 'U'},
    {&Tatmega128f::BootBlockB0, &Tatmega128f::Label6, 'V', 'W'},
    {&Tatmega128f::BootBlockB1, &Tatmega128f::Label10, 'X', 'Y'},
};

constexpr std::initializer_list<const char*> LockModes = {
    "Mode 1 (No Features Enabled)",
    "Mode 2 (No Program of Flash,EEPROM or fuses)",
    "Mode 3 (No Program/verify of flash/eeprom or fuses)",
};
constexpr std::initializer_list<const char*> ApplicationLockModes = {
    "Mode 1 (No Features Enabled)",
    "Mode 2 (No SPM writes to Application Area)",
    "Mode 3 (No SPM/LPM read/writes to Application Area)",
    "Mode 4 (No LPM reads from Application Area)",
};
constexpr std::initializer_list<const char*> BootLoaderLockModes = {
    "Mode 1 (No Features Enabled)",
    "Mode 2 (No SPM writes to Boot loader)",
    "Mode 3 (No SPM/LPM read/writes to Boot loader)",
    "Mode 4 (No LPM reads from Boot loader)",
};
constexpr std::initializer_list<const char*> BootSizes = {
    "128 Words - 2 Pages",
    "256 Words - 4 Pages",
    "512 Words - 8 Pages",
    "1024 Words - 16 Pages",
};
constexpr std::initializer_list<const char*> BrownOutLevels = {
    "111 : BOD Disabled", "110 : 1.8", "101 : 2.7", "100 : 4.3", "011 : 2.3",
};

// An entry past the end selects none.
void Select(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

QLabel* Label(const char* caption, QWidget* parent) {
    return new QLabel(caption, parent);
}

// The tab's controls go on the returned widget, which scrolls inside the tab: on a small screen the
// tab's content scrolls and the side tabs beside it stay whole in view.
QWidget* ScrollingContent(QWidget* tab) {
    auto* box = new QScrollArea(tab);
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(true);
    auto* content = new QWidget(box);
    box->setWidget(content);
    auto* fill = new QVBoxLayout(tab);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(box);
    return content;
}

} // namespace

Tatmega128f::Tatmega128f(const TFuseFormArgs& args) : TBaseFuseForm(args), Questions(args.Questions) {
    // The base's lock-mode selector stays unused: this page has lock lists of its own.
    Label1->hide();
    SecuritySelector->hide();

    PageControl = new QTabWidget(this);
    PageControl->setTabPosition(QTabWidget::East);
    TabSheet1 = new QWidget(PageControl);
    LockBits = new QWidget(PageControl);
    PageControl->addTab(TabSheet1, CaptionText("Fuses"));
    PageControl->addTab(LockBits, CaptionText("Lockbits & Boot Options"));
    PageControl->setCurrentWidget(TabSheet1);
    auto* page = static_cast<QBoxLayout*>(layout());
    page->insertWidget(1, PageControl, 1);
    page->setStretch(2, 0);

    Label5 = Label("Lock Bits:", LockBits);
    LB = NewPickList(LockModes, LockBits);
    Label6 = Label("BLB0:", LockBits);
    BootBlockB0 = NewPickList(ApplicationLockModes, LockBits);
    Label10 = Label("BLB1:", LockBits);
    BootBlockB1 = NewPickList(BootLoaderLockModes, LockBits);
    Label7 = Label("Boot Block Size:", LockBits);
    BootSize = NewPickList(BootSizes, LockBits);
    ResetVector = new TRadioGroup("Reset Vector", {"Application", "Boot Block"}, LockBits);
    ResetVector->SetItemIndex(0);
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label6, BootBlockB0, Label10, BootBlockB1, Label7,
                                                           BootSize, ResetVector})
        hidden->hide();
    auto* lockColumn = new QVBoxLayout(ScrollingContent(LockBits));
    for (QWidget* control : std::initializer_list<QWidget*>{Label5, LB, Label6, BootBlockB0, Label10,
                                                            BootBlockB1, Label7, BootSize, ResetVector})
        lockColumn->addWidget(control);
    lockColumn->addStretch(1);

    Label4 = Label("General Options:", TabSheet1);
    GeneralOptions = new TCheckListBox(TabSheet1);
    BodLevel = new TRadioGroup("Brown Out Level:", {"2.7V (Fuse Clear)", "4.0V (Fuse Set)"}, TabSheet1);
    BodLevel->SetItemIndex(0);
    BodLevel->hide();
    Label11 = Label("Brown-out Detector trigger level:", TabSheet1);
    BODdetlevel = NewPickList(BrownOutLevels, TabSheet1);
    Label11->hide();
    BODdetlevel->hide();
    Label8 = Label("SUT:", TabSheet1);
    SutList = new TCheckListBox(TabSheet1);
    SutList->Add("SUT0 Programmed");
    SutList->Add("SUT1 Programmed");
    SutList->setMaximumHeight(2 * SutList->sizeHintForRow(0) + 2 * SutList->frameWidth() + 4);

    GroupBox1 = new QGroupBox("Clock Sources:", TabSheet1);
    Label13 = Label("Device Clock Select:", GroupBox1);
    ClockSource = new QComboBox(GroupBox1);
    ClockSource->setPlaceholderText("Calibrated Internal RC Oscillator 8MHz");
    connect(ClockSource, &QComboBox::activated, this, [this] { ClockSourceChange(); });
    Label3 = Label("CKSEL:", GroupBox1);
    CKSEL = new TCheckListBox(GroupBox1);
    CKSEL->setFlow(QListView::LeftToRight);
    CKSEL->setWrapping(true);
    CKSEL->setFont(MonoFont());
    CKSEL->setEnabled(false);
    AddClockSelectEntries(*CKSEL, TClockSelectOrder::Cksel3First);
    auto* clockColumn = new QVBoxLayout(GroupBox1);
    for (QWidget* control : std::initializer_list<QWidget*>{Label13, ClockSource, Label3, CKSEL})
        clockColumn->addWidget(control);

    Label12 = Label("NOTES:", TabSheet1);
    Label12->setStyleSheet("font-weight: bold");
    Label9 = Label("A checked box indicates that the fuse is programmed (Set to logical 0)", TabSheet1);
    Label9->setStyleSheet("font-weight: bold; color: red");
    Label9->setWordWrap(true);
    MessageLab = Label("", TabSheet1);
    MessageLab->setWordWrap(true);

    auto* columns = new QHBoxLayout(ScrollingContent(TabSheet1));
    auto* left = new QVBoxLayout;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label4, GeneralOptions, Label12, Label9, MessageLab})
        left->addWidget(control);
    auto* right = new QVBoxLayout;
    for (QWidget* control :
         std::initializer_list<QWidget*>{BodLevel, Label11, BODdetlevel, Label8, SutList, GroupBox1})
        right->addWidget(control);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
}

TBaseFuseForm* Tatmega128f::CreateFuseForm(const TFuseFormArgs& args) {
    return new Tatmega128f(args);
}

void Tatmega128f::CheckFuseValue(std::string_view what, const std::string& layout, const std::string& bits) {
    CheckValue(what, layout, bits);
    if (layout.empty())
        throw std::logic_error("Assertion failure (fuses/GeneralFusePage.cpp, line " +
                               std::to_string(__LINE__) + ")");
}

void Tatmega128f::SetFuses(const std::string& layout, const std::string& bits) {
    CheckFuseValue("low fuse", layout, bits);
    FLowLayout = layout;
    const unsigned code = ShowClockSelect(*CKSEL, layout, bits, '0', TClockSelectOrder::Cksel3First);
    FuseBitsToControls(layout, bits);
    ClockSource->setPlaceholderText(QString());
    SelectClockSource(*ClockSource, code);
}

void Tatmega128f::SetExtFuses(const std::string& layout, const std::string& bits) {
    CheckFuseValue("extended fuse", layout, bits);
    FExtLayout = layout;
    FuseBitsToControls(layout, bits);
}

void Tatmega128f::SetHighFuses(const std::string& layout, const std::string& bits) {
    CheckFuseValue("high fuse", layout, bits);
    FHighLayout = layout;
    FuseBitsToControls(layout, bits);
}

std::string Tatmega128f::GetFuses(TFuseRead read) {
    return ControlsToFuseBits(FLowLayout, read);
}
std::string Tatmega128f::GetExtFuses(TFuseRead read) {
    return ControlsToFuseBits(FExtLayout, read);
}
std::string Tatmega128f::GetHighFuses(TFuseRead read) {
    return ControlsToFuseBits(FHighLayout, read);
}

void Tatmega128f::SetBootSizeItems(const std::string& text) {
    ReplaceEntries(*BootSize, text);
}
void Tatmega128f::SetClockSourceItems(const std::string& text) {
    ReplaceEntries(*ClockSource, text);
}
void Tatmega128f::SetBODLevelItems(const std::string& text) {
    ReplaceEntries(*BODdetlevel, text);
}

void Tatmega128f::FuseBitsToControls(const std::string& layout, const std::string& bits) {
    const auto holds = [&layout](char letter) { return LayoutPosition(layout, letter) >= 0; };
    const auto bit = [&](char letter) { return LayoutBit(bits, layout, letter); };

    if (holds('I')) {
        BodLevel->show();
        BodLevel->SetItemIndex(bit('I') == '0' ? 1 : 0);
    }
    if (holds('N')) {
        ResetVector->show();
        ResetVector->SetItemIndex(bit('N') == '0' ? 1 : 0);
    }
    if (holds('P')) {
        BootSize->show();
        Label7->show();
        const int code = (bit('P') == '1' ? 2 : 0) + (bit('O') == '1' ? 1 : 0);
        Select(BootSize, 3 - code);
    }
    for (const TGeneralOption& option : GeneralOptionTable) {
        if (!holds(option.Letter)) continue;
        int entry = GeneralOptions->IndexOf(option.Text);
        if (entry < 0) entry = GeneralOptions->Add(option.Text);
        GeneralOptions->SetChecked(entry, bit(option.Letter) == '0');
    }
    if (holds('R')) SutList->SetChecked(0, bit('R') == '0');
    if (holds('S')) SutList->SetChecked(1, bit('S') == '0');
    MessageLab->setText(holds('K') ? SpienNote : "");
    if (holds('g')) {
        BODdetlevel->show();
        Label11->show();
        const int code = (bit('g') == '1' ? 1 : 0) + (!holds('h') || bit('h') == '1' ? 2 : 0) +
                         (!holds('i') || bit('i') == '1' ? 4 : 0);
        Select(BODdetlevel, 7 - code);
    }
}

std::string Tatmega128f::ControlsToFuseBits(std::string bits, TFuseRead read) {
    const auto digit = [](bool programmed) { return programmed ? '0' : '1'; };
    const int level = BODdetlevel->currentIndex(); // none reads as code 000
    const int bootSize = BootSize->currentIndex();
    for (char& c : bits) {
        switch (c) {
        case 'F':
        case 'C':
        case 'B':
        case 'A':
            c = ClockSelectDigit(*CKSEL, c, '0');
            break;
        case 'R':
            c = digit(SutList->Checked(0));
            break;
        case 'S':
            c = digit(SutList->Checked(1));
            break;
        case 'I':
            c = digit(BodLevel->ItemIndex() == 1);
            break;
        case 'N':
            c = digit(ResetVector->ItemIndex() == 1);
            break;
        case 'P':
            c = bootSize == 0 || bootSize == 1 ? '1' : '0';
            break;
        case 'O':
            c = bootSize == 0 || bootSize == 2 ? '1' : '0';
            break;
        case 'g':
            c = digit((level & 1) != 0);
            break;
        case 'h':
            c = digit((level & 2) != 0);
            break;
        case 'i':
            c = digit((level & 4) != 0);
            break;
        case 'K':
            c = '0';
            break; // SPIEN stays programmed
        default:
            if (FindGeneralOption(c) != nullptr) c = OptionBit(c, read);
        }
    }
    return bits;
}

char Tatmega128f::OptionBit(char letter, TFuseRead read) {
    const TGeneralOption& option = *FindGeneralOption(letter);
    const int entry = GeneralOptions->IndexOf(option.Text);
    if (entry < 0 || !GeneralOptions->Checked(entry)) return '1';
    if (option.Confirmation == nullptr || !read.Programming || !read.FuseWarnings) return '0';
    if (Questions.ConfirmFuse(option.Confirmation)) return '0';
    GeneralOptions->SetChecked(entry, false);
    return '1';
}

void Tatmega128f::ClockSourceChange() {
    TakeClockSource(*ClockSource, CKSEL->Count());
}

void Tatmega128f::SetLockBits(const std::string& layout, const std::string& bits) {
    CheckValue("lock bits", layout, bits);
    FLockLayout = layout;
    for (const TLockList& lock : LockLists) {
        QComboBox* list = this->*lock.List;
        if (lock.Label != nullptr && LayoutBit(bits, layout, lock.First) == '1') {
            list->show();
            (this->*lock.Label)->show();
        }
        list->setCurrentIndex(LockListEntry(*list, layout, bits, lock.First, lock.Second));
    }
}

std::uint8_t Tatmega128f::GetLockBits() {
    // Only the lock letters change; the layout's fixed bits stay as the layout has them.
    std::string bits = FLockLayout;
    for (const TLockList& lock : LockLists)
        PutLockListEntry(bits, *(this->*lock.List), lock.First, lock.Second);
    return static_cast<std::uint8_t>(BinStrToInt(bits));
}
