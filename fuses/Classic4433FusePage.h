#pragma once
// The fuse page of AT90S2333 and AT90S4433: the ATtiny12/15 page without its reset-pin and fast-start
// choices, which these devices lack.

#include "fuses/Tiny12FusePage.h"

class Tftiny2 : public Tftiny1011 {
    Q_OBJECT

public:
    explicit Tftiny2(const TFuseFormArgs& args);

    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);
};
