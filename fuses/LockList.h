#pragma once
// The lock lists of the pages with boot-lock bits: a list shows the pair of bits of two lock letters,
// entry i standing for the pair 11, 01, 00 or 10 (first letter, second letter); a list may hold only
// the first three.

#include <string>
#include <string_view>

class QComboBox;

// The entry showing the pair that the value holds at the two letters; -1 when the list has none.
int LockListEntry(const QComboBox& list, std::string_view layout, std::string_view bits, char first,
                  char second);
// Replaces the two letters in bits by the pair of the selected entry; by '1's when none is selected.
void PutLockListEntry(std::string& bits, const QComboBox& list, char first, char second);
