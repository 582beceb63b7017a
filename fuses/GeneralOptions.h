#pragma once
// The fuses that the general page shows as entries of its option list, in the order the page meets
// them in a layout. An entry is checked when its fuse is programmed ('0').

#include <array>

struct TGeneralOption {
    char Letter;
    const char* Text;
    // Asked before programming the fuse while Fuse Warnings are on; null for harmless fuses.
    const char* Confirmation;
};

extern const std::array<TGeneralOption, 21> GeneralOptionTable;

// The option of a letter; null when the letter is not one.
const TGeneralOption* FindGeneralOption(char letter);
