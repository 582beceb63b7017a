#include "fuses/Classic4433FusePage.h"

#include "fuses/RadioGroup.h"

Tftiny2::Tftiny2(const TFuseFormArgs& args) : Tftiny1011(args) {
    ResetDisable->hide();
    StartUp->hide();
}

TBaseFuseForm* Tftiny2::CreateFuseForm(const TFuseFormArgs& args) {
    return new Tftiny2(args);
}
