#pragma once
// The clock-select bits CKSEL0..3 ('A', 'B', 'C', 'F') as the pages show them: a display-only check
// list with one entry per bit the layout holds, and a clock-source list whose entries each start with
// the code they select. Pages differ in the order of the check list and in which digit a check mark
// stands for.

#include <cstdint>
#include <optional>
#include <string_view>

class QComboBox;
class TCheckListBox;

enum class TClockSelectOrder { Cksel0First, Cksel3First };

// Appends an unchecked entry for each of the four bits.
void AddClockSelectEntries(TCheckListBox& list, TClockSelectOrder order);
// Rebuilds the list from the layout, checking each entry whose bit is `checked`; the code the bits give.
unsigned ShowClockSelect(TCheckListBox& list, std::string_view layout, std::string_view bits, char checked,
                         TClockSelectOrder order);
// The digit of a clock-select letter as the list shows it.
char ClockSelectDigit(const TCheckListBox& list, char letter, char checked);
// Selects the entry that starts with the code; none when no entry does.
void SelectClockSource(QComboBox& list, unsigned code);
// The low fuse with its lowest `selectBits` bits replaced by the code of the selected entry; none when
// no entry is selected or the entry names no code.
std::optional<std::uint8_t> WithClockSource(const QComboBox& list, int selectBits, std::uint8_t low);
