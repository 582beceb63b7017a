#include "fuses/FuseBit.h"

#include "fuses/RadioGroup.h"

#include <QCheckBox>

void ShowFuseBit(TRadioGroup& group, char bit) {
    group.SetItemIndex(bit == '1' ? 0 : 1);
}

char FuseBitOf(const TRadioGroup& group) {
    return group.ItemIndex() == 0 ? '1' : '0';
}

void ShowFuseBit(QCheckBox& box, char bit) {
    box.setChecked(bit == '0');
}

char FuseBitOf(const QCheckBox& box) {
    return box.isChecked() ? '0' : '1';
}
