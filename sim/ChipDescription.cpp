#include "sim/ChipDescription.h"

#include <algorithm>
#include <array>

namespace {

// Sizes, signatures, busy times and polling values as the parts' data sheets give them; calibration
// values are typical factory values. The busy times are the waits each sheet asks before the next
// instruction (tWD_FLASH, tWD_EEPROM, tWD_ERASE, tWD_FUSE), as the program's part facts name them
// sheet by sheet; where a sheet's wait table was not to be read, the figures stand in that the part
// facts give. A write polled while busy reads P1, then P2: $7F for the flash of the AT90S2313 (0839I),
// $FF for that of the AT90S4433 (1042G), of the AT90S2343 and the ATtiny22 (avrdude.conf's read-back
// values for the AT90S2343's flash) and wherever the later sheets poll; the EEPROM of the
// AT90S2343, ATtiny22 and AT90S4433 reads $00, then $FF, as the part facts take it. The fuse bits are locked
// by lock bit 1 where the sheet says so for serial programming: ATmega8 2486, ATmega128 2467, ATmega2560
// 2549, ATmega163 1142, ATtiny13 8126, ATtiny261 2588; the older sheets lock them in parallel or
// high-voltage mode only, and the others were not read. EESAVE keeps the EEPROM through an erase on
// the parts whose sheets have it: bit 6 of the ATtiny13's low fuse (2535J Table 17-4), bit 3 of the
// ATmega103's fuse byte (0945G), bit 2 of the ATtiny26's high fuse (where its device row puts it), bit 3
// of the high fuse elsewhere (2486, 2467, 2586, 2588; the ATmega16, ATmega2560 and ATmega325 sheets name
// the fuse, and their device rows put it there).
// Columns: name, signature, flash, flash page, EEPROM, instruction table, calibration count, calibration,
// echo, resync by RESET, flash / EEPROM / erase / fuse busy (us), flash poll, EEPROM poll,
// low / high / extended fuse and lock {default, bits}, fuses locked by lock bit 1, signature hidden in
// lock mode 3, erase ended by a RESET pulse, EESAVE.
// clang-format off
constexpr std::array<TChipDescription, 18> Table = {{
    {"AT90S1200", {0x1E, 0x90, 0x01}, 1024, 0, 64, itAT90S1200, 0, {0xFF, 0xFF, 0xFF, 0xFF}, false, false,
     9000, 9000, 18000, 9000, {0xFF, 0xFF}, {0x00, 0xFF},
     {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, true, true, {}},
    {"AT90S2313", {0x1E, 0x91, 0x01}, 2048, 0, 128, itAT90S2313, 0, {0xFF, 0xFF, 0xFF, 0xFF}, true, false,
     9000, 9000, 18000, 9000, {0x7F, 0x7F}, {0x80, 0x7F},
     {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, true, true, {}},
    {"ATtiny12", {0x1E, 0x90, 0x05}, 1024, 0, 64, itATtiny12, 1, {0x5C, 0xFF, 0xFF, 0xFF}, true, false,
     20000, 20000, 20000, 3400, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0x52, 0xFF}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, true, false, {}},
    {"ATtiny13", {0x1E, 0x90, 0x07}, 1024, 32, 64, itATtiny13, 2, {0x5A, 0x49, 0xFF, 0xFF}, true, true,
     4500, 4000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0x6A, 0xFF}, {0xFF, 0x1F}, {0xFF, 0x00}, {0xFF, 0x03}, true, false, false, {fkLow, 0x40}},
    {"ATtiny26", {0x1E, 0x91, 0x09}, 2048, 32, 128, itATtiny26, 4, {0x9B, 0xA6, 0xAD, 0xB4}, true, true,
     4500, 9000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0xE1, 0xFF}, {0xF7, 0x1F}, {0xFF, 0x00}, {0xFF, 0x03}, false, false, false, {fkHigh, 0x04}},
    {"ATmega8", {0x1E, 0x93, 0x07}, 8192, 64, 512, itATmega8, 4, {0xA1, 0xA4, 0xA8, 0xAC}, true, true,
     4500, 9000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0xE1, 0xFF}, {0xD9, 0xFF}, {0xFF, 0x00}, {0xFF, 0x3F}, true, false, false, {fkHigh, 0x08}},
    {"ATmega16", {0x1E, 0x94, 0x03}, 0x4000, 128, 512, itATmega16, 4, {0xAA, 0xAD, 0xB0, 0xB3}, true, true,
     4500, 9000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0xE1, 0xFF}, {0x99, 0xFF}, {0xFF, 0x00}, {0xFF, 0x3F}, false, false, false, {fkHigh, 0x08}},
    {"ATmega103", {0x1E, 0x97, 0x01}, 0x20000, 256, 4096, itATmega103, 0, {0xFF, 0xFF, 0xFF, 0xFF}, true, false,
     56000, 9000, 112000, 9000, {0xFF, 0xFF}, {0x80, 0x7F},
     {0xDE, 0x2B}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, false, true, {fkLow, 0x08}},
    {"ATmega128", {0x1E, 0x97, 0x02}, 0x20000, 256, 4096, itATmega128, 4, {0xA5, 0xA9, 0xAE, 0xB2}, true, true,
     4500, 9000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0xE1, 0xFF}, {0x99, 0xFF}, {0xFD, 0x03}, {0xFF, 0x3F}, true, false, false, {fkHigh, 0x08}},
    {"ATmega2560", {0x1E, 0x98, 0x01}, 0x40000, 256, 4096, itATmega2560, 1, {0x9E, 0xFF, 0xFF, 0xFF}, true, true,
     4500, 9000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0x62, 0xFF}, {0x99, 0xFF}, {0xFF, 0x07}, {0xFF, 0x3F}, true, false, false, {fkHigh, 0x08}},
    {"ATmega161", {0x1E, 0x94, 0x01}, 0x4000, 128, 512, itATmega161, 0, {0xFF, 0xFF, 0xFF, 0xFF}, true, true,
     14000, 3400, 28000, 2000, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0xDA, 0x5F}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x3F}, false, false, true, {}},
    {"ATmega163", {0x1E, 0x94, 0x02}, 0x4000, 128, 512, itATmega163, 1, {0xB0, 0xFF, 0xFF, 0xFF}, true, true,
     16000, 4000, 32000, 2000, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0xF2, 0xCF}, {0xFF, 0x07}, {0xFF, 0x00}, {0xFF, 0x3F}, true, false, false, {}},
    // SPIEN (bit 5) and RCEN (bit 0) in the low byte, read with both lock bits; RCEN alone is written.
    {"AT90S2343", {0x1E, 0x91, 0x03}, 2048, 0, 128, itAT90S2343, 0, {0xFF, 0xFF, 0xFF, 0xFF}, true, false,
     20000, 20000, 18000, 9000, {0xFF, 0xFF}, {0x00, 0xFF},
     {0xDE, 0x21}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, true, true, {}},
    // Instruction set and fuse bits as the AT90S2343's (ATtiny22/22L data sheet, Table 17); busy times
    // taken from the AT90S2343.
    {"ATtiny22", {0x1E, 0x91, 0x06}, 2048, 0, 128, itAT90S2343, 0, {0xFF, 0xFF, 0xFF, 0xFF}, true, false,
     20000, 20000, 18000, 9000, {0xFF, 0xFF}, {0x00, 0xFF},
     {0xDE, 0x21}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, true, true, {}},
    // SPIEN (bit 5) read only; BODLEVEL, BODEN and CKSEL2..0 in bits 4..0.
    {"AT90S4433", {0x1E, 0x92, 0x03}, 4096, 0, 256, itAT90S4433, 0, {0xFF, 0xFF, 0xFF, 0xFF}, true, false,
     20000, 20000, 18000, 9000, {0xFF, 0xFF}, {0x00, 0xFF},
     {0xDA, 0x3F}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x06}, false, true, true, {}},
    {"ATtiny25", {0x1E, 0x91, 0x08}, 2048, 32, 128, itATtiny25, 1, {0x8C, 0xFF, 0xFF, 0xFF}, true, true,
     4500, 4000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0x62, 0xFF}, {0xDF, 0xFF}, {0xFF, 0x01}, {0xFF, 0x03}, false, false, false, {fkHigh, 0x08}},
    {"ATtiny261", {0x1E, 0x91, 0x0C}, 2048, 32, 128, itATtiny25, 1, {0x93, 0xFF, 0xFF, 0xFF}, true, true,
     4500, 4000, 4000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0x62, 0xFF}, {0xDF, 0xFF}, {0xFF, 0x01}, {0xFF, 0x03}, true, false, false, {fkHigh, 0x08}},
    // Extended fuse bits 7..3 unused (2570N Table 27-3).
    {"ATmega325", {0x1E, 0x95, 0x05}, 0x8000, 128, 1024, itATmega325, 1, {0xA8, 0xFF, 0xFF, 0xFF}, true, true,
     4500, 9000, 9000, 4500, {0xFF, 0xFF}, {0xFF, 0xFF},
     {0x62, 0xFF}, {0x99, 0xFF}, {0xFF, 0x07}, {0xFF, 0x3F}, false, false, false, {fkHigh, 0x08}},
}};
// clang-format on

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace

std::span<const TChipDescription> ChipDescriptions() {
    return Table;
}

const TChipDescription* FindChipDescription(std::string_view name) {
    auto it = std::ranges::find_if(Table, [&](const TChipDescription& d) { return SameName(d.Name, name); });
    return it == Table.end() ? nullptr : &*it;
}
