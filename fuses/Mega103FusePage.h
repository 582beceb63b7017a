#pragma once
// The fuse page of ATmega103: start-up time (SUT1 'S', SUT0 'R') and EESAVE ('Q') of the low fuse;
// lock bits through the base's lock-mode selector.

#include "fuses/BaseFusePage.h"

class QComboBox;
class QLabel;
class TRadioGroup;

class Tfmega103 : public TBaseFuseForm {
    Q_OBJECT

public:
    explicit Tfmega103(const TFuseFormArgs& args);

    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);

    void SetFuses(const std::string& layout, const std::string& bits) override;
    std::string GetFuses(TFuseRead read) override;

    QLabel* Label2;
    QComboBox* Startup; // entry e is the code SUT1 SUT0
    TRadioGroup* EESAVE;
};
