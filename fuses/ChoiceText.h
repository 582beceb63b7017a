#pragma once
// Reading the device's choice texts: entries joined by CR LF, each the selecting bit pattern, " : "
// and the meaning.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The entries of a text; a line break at the very end adds none.
std::vector<std::string> ChoiceEntries(std::string_view text);
// The bit pattern before the entry's first " : " as a number; none when that is not 1 to 8 binary digits.
std::optional<unsigned> ChoiceCode(std::string_view entry);
