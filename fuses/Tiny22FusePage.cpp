#include "fuses/Tiny22FusePage.h"

#include "fuses/FuseBit.h"
#include "fuses/RadioGroup.h"
#include "model/FuseLetters.h"

#include <QBoxLayout>
#include <QCheckBox>

#include <utility>

Tf8535tiny22::Tf8535tiny22(const TFuseFormArgs& args) : TBaseFuseForm(args) {
    RCEN = new TRadioGroup("RCEN Fuse:", {"Use External Clock", "Use Internal RC"}, this);
    FSTRT = new TRadioGroup("FSTRT Fuse:", {"Fast Start Disabled", "Fast Start Enabled"}, this);
    SPIEN = new QCheckBox("Serial Programming Enabled", this);
    SPIEN->setChecked(true);

    auto* page = static_cast<QBoxLayout*>(layout());
    int at = 1;
    for (QWidget* control :
         {static_cast<QWidget*>(RCEN), static_cast<QWidget*>(FSTRT), static_cast<QWidget*>(SPIEN)})
        page->insertWidget(at++, control);
}

TBaseFuseForm* Tf8535tiny22::CreateFuseForm(const TFuseFormArgs& args) {
    return new Tf8535tiny22(args);
}

void Tf8535tiny22::SetFuses(const std::string& layout, const std::string& bits) {
    CheckValue("low fuse", layout, bits);
    FLowLayout = layout;
    SPIEN->setEnabled(false);
    for (auto [group, letter] : {std::pair{RCEN, 'L'}, std::pair{FSTRT, 'M'}}) {
        const bool holds = LayoutPosition(layout, letter) >= 0;
        group->setEnabled(holds);
        if (holds) ShowFuseBit(*group, LayoutBit(bits, layout, letter));
    }
}

std::string Tf8535tiny22::GetFuses(TFuseRead) {
    std::string bits = FLowLayout;
    for (char& c : bits) {
        if (c == 'L')
            c = FuseBitOf(*RCEN);
        else if (c == 'M')
            c = FuseBitOf(*FSTRT);
    }
    return bits;
}
