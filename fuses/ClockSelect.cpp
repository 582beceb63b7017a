#include "fuses/ClockSelect.h"

#include "dialogs/QtText.h"
#include "fuses/CheckListBox.h"
#include "fuses/ChoiceText.h"
#include "model/FuseLetters.h"

#include <QComboBox>

#include <algorithm>
#include <array>

namespace {

struct TClockSelectBit {
    char Letter;
    const char* Entry;
    unsigned Weight;
};

constexpr std::array<TClockSelectBit, 4> ClockSelectBits = {{
    {'A', "CKSEL0", 1},
    {'B', "CKSEL1", 2},
    {'C', "CKSEL2", 4},
    {'F', "CKSEL3", 8},
}};

std::array<TClockSelectBit, 4> InOrder(TClockSelectOrder order) {
    std::array<TClockSelectBit, 4> bits = ClockSelectBits;
    if (order == TClockSelectOrder::Cksel3First) std::reverse(bits.begin(), bits.end());
    return bits;
}

char Other(char digit) {
    return digit == '0' ? '1' : '0';
}

} // namespace

void AddClockSelectEntries(TCheckListBox& list, TClockSelectOrder order) {
    for (const TClockSelectBit& select : InOrder(order))
        list.Add(select.Entry);
}

unsigned ShowClockSelect(TCheckListBox& list, std::string_view layout, std::string_view bits, char checked,
                         TClockSelectOrder order) {
    list.clear();
    unsigned code = 0;
    for (const TClockSelectBit& select : InOrder(order)) {
        if (LayoutPosition(layout, select.Letter) < 0) continue;
        const char bit = LayoutBit(bits, layout, select.Letter);
        list.SetChecked(list.Add(select.Entry), bit == checked);
        if (bit == '1') code += select.Weight;
    }
    return code;
}

char ClockSelectDigit(const TCheckListBox& list, char letter, char checked) {
    for (const TClockSelectBit& select : ClockSelectBits) {
        if (select.Letter != letter) continue;
        const int entry = list.IndexOf(select.Entry);
        return entry >= 0 && list.Checked(entry) ? checked : Other(checked);
    }
    return Other(checked);
}

void SelectClockSource(QComboBox& list, unsigned code) {
    // Entries are found by their pattern: a list may skip codes or hold them out of order.
    int shown = -1;
    for (int i = 0; i < list.count() && shown < 0; ++i)
        if (ChoiceCode(FromQ(list.itemText(i))) == code) shown = i;
    list.setCurrentIndex(shown);
}

std::optional<std::uint8_t> WithClockSource(const QComboBox& list, int selectBits, std::uint8_t low) {
    if (list.currentIndex() < 0) return std::nullopt;
    const std::optional<unsigned> code = ChoiceCode(FromQ(list.currentText()));
    if (!code) return std::nullopt;
    const unsigned mask = (0xFFu << selectBits) & 0xFFu;
    return static_cast<std::uint8_t>((low & mask) | (*code & ~mask));
}
