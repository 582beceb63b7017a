#pragma once
// The fuse page of ATtiny22, AT90S2323, AT90S2343 and AT90S8535: RCEN ('L') or FSTRT ('M'), whichever
// the layout holds; lock bits through the base's lock-mode selector.

#include "fuses/BaseFusePage.h"

class QCheckBox;
class TRadioGroup;

class Tf8535tiny22 : public TBaseFuseForm {
    Q_OBJECT

public:
    explicit Tf8535tiny22(const TFuseFormArgs& args);

    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);

    void SetFuses(const std::string& layout, const std::string& bits) override;
    std::string GetFuses(TFuseRead read) override;

    TRadioGroup* RCEN;
    TRadioGroup* FSTRT;
    // Shown for information only: SPIEN cannot be changed in serial programming.
    QCheckBox* SPIEN;
};
