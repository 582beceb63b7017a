#pragma once
// The bytes of the support menu's test images.

#include <cstdint>

// State of the program's one pseudo-random generator: 0 at start and never reseeded, so the test
// images of a run follow one fixed sequence across commands.
extern std::uint32_t RandSeed;

// The next draw from 0 to 254, mapped so that a test byte is never 00h or FFh.
std::uint8_t RandomTestByte();

// The byte that marks the end of page `index` in the paged test image: the page number plus one
// inverted, bit 5 clear, bit 7 set on odd pages.
std::uint8_t PageMarker(std::uint32_t index);
