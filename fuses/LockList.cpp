#include "fuses/LockList.h"

#include "model/FuseLetters.h"

#include <QComboBox>

namespace {

constexpr char LockPairs[4][2] = {{'1', '1'}, {'0', '1'}, {'0', '0'}, {'1', '0'}};

} // namespace

int LockListEntry(const QComboBox& list, std::string_view layout, std::string_view bits, char first,
                  char second) {
    const char firstBit = LayoutBit(bits, layout, first);
    const char secondBit = LayoutBit(bits, layout, second);
    for (int i = 0; i < list.count() && i < 4; ++i)
        if (LockPairs[i][0] == firstBit && LockPairs[i][1] == secondBit) return i;
    return -1;
}

void PutLockListEntry(std::string& bits, const QComboBox& list, char first, char second) {
    const int entry = list.currentIndex();
    const bool chosen = entry >= 0 && entry < 4;
    for (char& c : bits) {
        if (c == first) c = chosen ? LockPairs[entry][0] : '1';
        if (c == second) c = chosen ? LockPairs[entry][1] : '1';
    }
}
