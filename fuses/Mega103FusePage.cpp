#include "fuses/Mega103FusePage.h"

#include "fuses/FuseBit.h"
#include "fuses/PickList.h"
#include "fuses/RadioGroup.h"
#include "model/FuseLetters.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

Tfmega103::Tfmega103(const TFuseFormArgs& args) : TBaseFuseForm(args) {
    Label2 = new QLabel("Startup Time:", this);
    Startup = NewPickList(
        {"5 CK (SUT 00)", "512 WDT CYCLES (SUT 01)", "4K WDT CYCLES (SUT 10)", "16K WDT CYCLES (SUT 11)"},
        this);
    EESAVE = new TRadioGroup("EESAVE", {"Unprogrammed", "Programmed"}, this);

    auto* page = static_cast<QBoxLayout*>(layout());
    int at = 1;
    for (QWidget* control :
         {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Startup), static_cast<QWidget*>(EESAVE)})
        page->insertWidget(at++, control);
}

TBaseFuseForm* Tfmega103::CreateFuseForm(const TFuseFormArgs& args) {
    return new Tfmega103(args);
}

void Tfmega103::SetFuses(const std::string& layout, const std::string& bits) {
    CheckValue("low fuse", layout, bits);
    FLowLayout = layout;
    const auto holds = [&layout](char letter) { return LayoutPosition(layout, letter) >= 0; };
    const auto bit = [&](char letter) { return LayoutBit(bits, layout, letter); };

    EESAVE->setEnabled(holds('Q'));
    if (holds('Q')) ShowFuseBit(*EESAVE, bit('Q'));
    Startup->setEnabled(holds('R'));
    if (holds('R')) Startup->setCurrentIndex((bit('S') == '1' ? 2 : 0) + (bit('R') == '1' ? 1 : 0));
}

std::string Tfmega103::GetFuses(TFuseRead) {
    const int startup = Startup->currentIndex();
    std::string bits = FLowLayout;
    for (char& c : bits) {
        switch (c) {
        case 'Q':
            c = FuseBitOf(*EESAVE);
            break;
        case 'R':
            c = startup == 1 || startup == 3 ? '1' : '0';
            break;
        case 'S':
            c = startup == 2 || startup == 3 ? '1' : '0';
            break;
        default:
            break;
        }
    }
    return bits;
}
