#pragma once
// One fuse bit shown on a control of the older pages and read back from it: a radio group's entry 0
// is the unprogrammed bit ('1') and entry 1 the programmed one; a checked box is the programmed bit.

class QCheckBox;
class TRadioGroup;

void ShowFuseBit(TRadioGroup& group, char bit);
char FuseBitOf(const TRadioGroup& group);
void ShowFuseBit(QCheckBox& box, char bit);
char FuseBitOf(const QCheckBox& box);
