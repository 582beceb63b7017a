#include "fuses/Tiny12FusePage.h"

#include "fuses/CheckListBox.h"
#include "fuses/ClockSelect.h"
#include "fuses/FuseBit.h"
#include "fuses/PickList.h"
#include "fuses/RadioGroup.h"
#include "model/FuseLetters.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

TRadioGroup* BrownOutLevels(const std::string& deviceName, QWidget* parent) {
    if (deviceName == "ATtiny12")
        return new TRadioGroup("Brown Out Level:", {"1.8v (Fuse Clear)", "2.7v (Fuse Set)"}, parent);
    return new TRadioGroup("Brown Out Level:", {"2.7v (Fuse Clear)", "5.0v (Fuse Set)"}, parent);
}

} // namespace

Tftiny1011::Tftiny1011(const TFuseFormArgs& args) : TBaseFuseForm(args) {
    setWindowTitle("Tiny 10/11 Fuses");
    SPIEN = new QCheckBox("Serial Programming Enabled", this);
    SPIEN->setChecked(true);
    BrownOut = new TRadioGroup("Brown Out:", {"Disabled", "Enabled"}, this);
    BodLevel = BrownOutLevels(args.DeviceName, this);
    ResetDisable = new TRadioGroup("Reset Disable", {"Pin 1 is Reset", "Pin 1 is IO"}, this);
    StartUp = new TRadioGroup("Fast Start:", {"FSTRT Unprogrammed", "FSTRT Programmed"}, this);
    INtCap = new TRadioGroup("Int Cap", {"Intcap Disabled", "Intcap Enabled"}, this);
    INtCap->hide();

    GroupBox1 = new QGroupBox("Clock Source", this);
    ClockSource = new QComboBox(GroupBox1);
    ClockSource->addItem(QString());
    connect(ClockSource, &QComboBox::activated, this, [this] { ClockSourceChange(); });
    CKSEL = new TCheckListBox(GroupBox1);
    CKSEL->setFlow(QListView::LeftToRight);
    CKSEL->setMaximumHeight(CKSEL->fontMetrics().height() * 3);
    CKSEL->setEnabled(false);
    AddClockSelectEntries(*CKSEL, TClockSelectOrder::Cksel0First);
    auto* clockColumn = new QVBoxLayout(GroupBox1);
    clockColumn->addWidget(ClockSource);
    clockColumn->addWidget(CKSEL);

    for (TRadioGroup* group : {ResetDisable, StartUp, BrownOut, BodLevel})
        group->SetItemIndex(0);
    ClockSource->setCurrentIndex(0);

    auto* page = static_cast<QBoxLayout*>(layout());
    int at = 1;
    for (QWidget* control :
         std::initializer_list<QWidget*>{SPIEN, BrownOut, BodLevel, ResetDisable, StartUp, INtCap, GroupBox1})
        page->insertWidget(at++, control);
}

TBaseFuseForm* Tftiny1011::CreateFuseForm(const TFuseFormArgs& args) {
    return new Tftiny1011(args);
}

void Tftiny1011::SetFuses(const std::string& layout, const std::string& bits) {
    CheckValue("low fuse", layout, bits);
    FLowLayout = layout;
    const auto holds = [&layout](char letter) { return LayoutPosition(layout, letter) >= 0; };
    const auto bit = [&](char letter) { return LayoutBit(bits, layout, letter); };

    ResetDisable->setEnabled(holds('D'));
    if (holds('D')) ShowFuseBit(*ResetDisable, bit('D'));
    BrownOut->setEnabled(holds('H'));
    BodLevel->setEnabled(holds('H'));
    if (holds('H')) {
        ShowFuseBit(*BrownOut, bit('H'));
        ShowFuseBit(*BodLevel, bit('I'));
    }
    SPIEN->setEnabled(holds('K'));
    SPIEN->setVisible(holds('K'));
    ShowFuseBit(*SPIEN, bit('K'));
    const unsigned code = ShowClockSelect(*CKSEL, layout, bits, '1', TClockSelectOrder::Cksel0First);
    if (!holds('E')) {
        StartUp->setEnabled(false);
        StartUp->hide();
    }
    if (!holds('J')) {
        INtCap->setEnabled(false);
        INtCap->hide();
    }
    SelectClockSource(*ClockSource, code);
}

std::string Tftiny1011::GetFuses(TFuseRead) {
    std::string bits = FLowLayout;
    for (char& c : bits) {
        switch (c) {
        case 'A':
        case 'B':
        case 'C':
        case 'F':
            c = ClockSelectDigit(*CKSEL, c, '1');
            break;
        case 'D':
            c = FuseBitOf(*ResetDisable);
            break;
        case 'H':
            c = FuseBitOf(*BrownOut);
            break;
        case 'I':
            c = FuseBitOf(*BodLevel);
            break;
        case 'K':
            c = FuseBitOf(*SPIEN);
            break;
        default:
            break;
        }
    }
    return bits;
}

void Tftiny1011::SetClockSourceItems(const std::string& text) {
    ReplaceEntries(*ClockSource, text);
}

void Tftiny1011::ClockSourceChange() {
    TakeClockSource(*ClockSource, CKSEL->Count());
}
