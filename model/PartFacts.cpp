#include "model/PartFacts.h"

#include "model/Device.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// "The signature bytes are not readable in lock mode 3": AT90S1200 0838H Table 19, AT90S2313 0839I
// Table 28, AT90S4414/8515 (0841G, and the combined sheet, which says what is read instead: $00, $01
// and $02), AT90S2323/2343 1004D, AT90S4433/2333 1042G, AT90S4434/8535 Table 43, the ATtiny22/22L
// sheet and ATtiny11/12 1006C and 1006D Table 25. MIRVEL8515 answers the AT90S8515's signature and
// counts as one. The ATtiny15L sheet (1187E, 1187H) has no such note.
constexpr std::string_view HiddenSignatures[] = {"AT90S1200",  "AT90S2313", "AT90S4414", "AT90S8515",
                                                 "MIRVEL8515", "AT90S4433", "AT90S2333", "AT90S8535",
                                                 "AT90S2323",  "AT90S2343", "ATtiny22",  "ATtiny12"};

struct TSheetWaitsRow {
    std::string_view Device;
    TSheetWaits Waits;
};

// The tables "Minimum Wait Delay Before Writing the Next Flash or EEPROM Location" (one value for each
// symbol), or the "Maximum Programming Times" of ATmega163 1142 and ATmega323 1457 at 2.7 V. Where a
// sheet's table could not be read, the row says so and keeps figures that no sheet of its family that
// was read exceeds: the AT90S parts and the ATtiny22 18 ms an erase and the AT90S1200, AT90S2313,
// AT90S4414 and AT90S8515 9 ms a byte, the numbers their device rows carry; the ATtiny12 20 ms a byte,
// above the ATtiny15L's 8.2 ms; the ATmega103 56 ms a page. The parts whose EEPROM reads other values
// while busy than their flash (below) wait 20 ms for a byte of either memory. The AT90S8535, AT90S2333
// and AT90S4433 rows rest on their sheets for one wait, tWD_PROG, for the flash and the EEPROM alike
// (step 5 of the AT90S4434/8535 serial programming algorithm; "Data Polling Flash" of 1042G), and on
// avrdude.conf for its 20 ms, the max_write_delay it gives both their memories. The AT90S2323, AT90S2343
// and ATtiny22 rows rest on avrdude.conf alone: 20 ms for both memories of the AT90S2343, which the
// AT90S2323 of its sheet and the ATtiny22, programmed as the AT90S2343, take too; the wait tables of
// their sheets (1004D, 1273) were not read. Neither the ATtiny12 nor the ATtiny15L sheet gives a fuse
// wait for serial programming: the ATtiny12's is that of its high-voltage fuse write (1006D Table 24,
// 3.4 ms), the ATtiny15L's that of a flash byte.
// clang-format off
constexpr TSheetWaitsRow SheetWaitsRows[] = {
    {"ATtiny12",    {"1006D: Table 28 not read", 20000, 20000, 20000,  3400}},
    {"ATtiny15",    {"1187H Tables 29, 30",                       4100,  8200,  8200,  4100}},
    {"ATtiny22",    {"1273: Table 19 and the EEPROM wait not read", 20000, 20000, 18000, 9000}},
    {"AT90S1200",   {"0838H: Tables 21, 22 not read", 9000, 9000, 18000, 9000}},
    {"AT90S2313",   {"0839I: Tables 30, 31 not read", 9000, 9000, 18000, 9000}},
    {"AT90S2323",   {"1004D: wait tables not read", 20000, 20000, 18000, 9000}},
    {"AT90S2343",   {"1004D: wait tables not read", 20000, 20000, 18000, 9000}},
    {"AT90S2333",   {"1042G: Tables 37, 38 not read", 20000, 20000, 18000, 9000}},
    {"AT90S4433",   {"1042G: Tables 37, 38 not read", 20000, 20000, 18000, 9000}},
    {"AT90S4414",   {"0841G: Table 35 not read",  9000,  9000, 18000,  9000}},
    {"AT90S8515",   {"0841G: Table 35 not read",  9000,  9000, 18000,  9000}},
    {"MIRVEL8515",  {"0841G: Table 35 not read",  9000,  9000, 18000,  9000}},
    {"AT90S8535",   {"AT90S4434/8535: Tables 45, 46 not read", 20000, 20000, 18000, 9000}},
    {"ATmega103",   {"0945G: wait table not read", 56000, 9000, 112000, 9000}},
    {"ATmega161",   {"1228B Tables 46, 47",                      14000,  3400, 28000,  2000}},
    {"ATmega163",   {"1142 Table 59, 2.7 V",                     16000,  4000, 32000,  2000}},
    {"ATmega323",   {"1457E Table 68, 2.7 V",                    16000,  4000, 32000,  2000}},
    {"ATmega8",     {"2486AA Table 97",                           4500,  9000,  9000,  4500}},
    {"ATmega8515",  {"2512G Table 93",                            4500,  9000,  9000,  4500}},
    {"ATmega16",    {"2466T Table 115",                           4500,  9000,  9000,  4500}},
    {"ATmega64",    {"2490R Table 128",                           4500,  9000,  9000,  4500}},
    {"ATmega128",   {"2467B Table 129",                           4500,  9000,  9000,  4500}},
    {"ATmega169",   {"2514A Table 129",                           4500,  9000,  9000,  4500}},
    {"ATmega325",   {"2570N Table 27-14",                         4500,  9000,  9000,  4500}},
    {"ATmega3250",  {"2570N Table 27-14",                         4500,  9000,  9000,  4500}},
    {"ATmega645",   {"2570N Table 27-14",                         4500,  9000,  9000,  4500}},
    {"ATmega6450",  {"2570N Table 27-14",                         4500,  9000,  9000,  4500}},
    {"ATmega164p",  {"7674F Table 25-16",                         4500,  9000,  9000,  4500}},
    {"ATmega324p",  {"7674F Table 25-16",                         4500,  9000,  9000,  4500}},
    {"ATmega644p",  {"7674F Table 25-16",                         4500,  9000,  9000,  4500}},
    {"ATmega324pa", {"8272E Table 27-16",                         4500,  3600,  9000,  4500}},
    {"ATmega1284p", {"8272E Table 27-16",                         4500,  3600,  9000,  4500}},
    {"ATmega644",   {"2593O Table 25-16",                         4500,  9000,  9000,  4500}},
    {"ATmega48",    {"2545M Table 27-16",                         4500,  3600,  9000,  4500}},
    {"ATmega88",    {"2545M Table 27-16",                         4500,  3600,  9000,  4500}},
    {"ATmega168",   {"2545M Table 27-16",                         4500,  3600,  9000,  4500}},
    {"ATmega328",   {"8271H Table 28-18",                         4500,  3600,  9000,  4500}},
    {"ATtiny13",    {"8126F Table 17-8",                          4500,  4000,  9000,  4500}},
    {"ATtiny2313",  {"2543H Table 77",                            4500,  4000,  4000,  4500}},
    {"ATtiny24",    {"8006K Table 19-11",                         4500,  4000,  9000,  4500}},
    {"ATtiny44",    {"8006K Table 19-11",                         4500,  4000,  9000,  4500}},
    {"ATtiny84",    {"8006K Table 19-11",                         4500,  4000,  9000,  4500}},
    {"ATtiny25",    {"2586Q Table 20-11",                         4500,  4000,  9000,  4500}},
    {"ATtiny45",    {"2586Q Table 20-11",                         4500,  4000,  9000,  4500}},
    {"ATtiny85",    {"2586Q Table 20-11",                         4500,  4000,  9000,  4500}},
    {"ATtiny261",   {"2588B Table 22-14",                         4500,  4000,  4000,  4500}},
    {"ATtiny461",   {"2588B Table 22-14",                         4500,  4000,  4000,  4500}},
    {"ATtiny861",   {"2588B Table 22-14",                         4500,  4000,  4000,  4500}},
};
// clang-format on

// The later ATmega and ATtiny parts whose table could not be read: no later sheet that was read gives
// more.
constexpr TSheetWaits LaterSheets{"not read: the most any later sheet read gives", 4500, 9000, 9000, 4500};

// "The Fuse bits are locked in both Serial and Parallel (High-voltage) Programming mode" in lock
// modes 2 and 3, or "the Fuse bits are locked if lock bit1 (LB1) is programmed": ATmega8 2486,
// ATmega128 2467, ATmega640/1280/1281/2560/2561 2549, ATmega323 1457, ATmega163 1142, ATmega162
// 2513, ATmega169 2514, ATmega48/88/168 2545, ATmega328 8271, ATmega164P/324P/644P 8011, AT90USB646/1286
// 7593, ATtiny13 8126, ATtiny24/44/84 8006, ATtiny261/461/861 2588, ATtiny4313 8246. The older sheets
// lock the fuses in high-voltage or parallel mode only, and the parts not named here were not read:
// their fuse writes go ahead and are read back.
constexpr std::string_view FusesLocked[] = {
    "ATmega8",    "ATmega128",  "ATmega640",   "ATmega1280", "ATmega1281", "ATmega2560",
    "ATmega2561", "ATmega323",  "ATmega163",   "ATmega162",  "ATmega169",  "ATmega48",
    "ATmega88",   "ATmega168",  "ATmega328",   "ATmega164p", "ATmega324p", "ATmega324pa",
    "ATmega644p", "AT90USB646", "AT90USB1286", "ATtiny13",   "ATtiny24",   "ATtiny44",
    "ATtiny84",   "ATtiny261",  "ATtiny461",   "ATtiny861",  "ATtiny4313",
};

// "If a Chip Erase is performed ..., wait tWD_ERASE after the instruction, give RESET a positive
// pulse, and start over from step 2": AT90S1200 0838, AT90S2313 0839, AT90S4434/8535 and ATmega103
// 0945, ATtiny15L 1187, ATtiny22/22L 1273. The AT90S family shares the algorithm. ATmega161 1228 has
// the step without the wait ("give RESET a positive pulse and start over from step 2") and gives
// tWD_ERASE as the wait after a chip erase. ATtiny28L/V 1062 describes parallel programming only. The
// erase step of ATmega163 1142, ATmega323 1457 and ATtiny11/12 1006 was not read; those parts keep the
// pulse. The later ATmega and ATtiny sheets have no step after an erase (ATmega8 2486, ATmega64 2490,
// ATmega128 2467, ATmega2560 2549, ATtiny25 2586, ATtiny26 1477).
constexpr std::string_view EraseWithResetPulse[] = {
    "AT90S1200", "AT90S2313", "AT90S2323", "AT90S2343",  "AT90S2333", "AT90S4433",
    "AT90S4414", "AT90S8535", "AT90S8515", "MIRVEL8515", "ATmega103", "ATmega161",
    "ATmega163", "ATmega323", "ATtiny12",  "ATtiny15",   "ATtiny22",  "ATtiny28",
};

struct TEEPROMPollRow {
    std::string_view Device;
    std::uint8_t P1;
    std::uint8_t P2;
};

// What an EEPROM byte under way reads on the older AT90S parts and the ATtiny22: "the value P1 until the
// auto-erase is finished and then the value P2" (Data Polling EEPROM, AT90S4434/8535 and AT90S2333/4433
// 1042G). P1 and P2 are 00h and FFh, the values avrdude.conf gives these parts. Their flash reads other
// values while busy.
constexpr TEEPROMPollRow EEPROMPollRows[] = {
    {"AT90S2323", 0x00, 0xFF}, {"AT90S2343", 0x00, 0xFF}, {"AT90S2333", 0x00, 0xFF},
    {"AT90S4433", 0x00, 0xFF}, {"AT90S8535", 0x00, 0xFF}, {"ATtiny22", 0x00, 0xFF},
};

template <std::size_t N> bool Lists(const std::string_view (&names)[N], const TDevice& device) {
    return std::find(std::begin(names), std::end(names), device.Name) != std::end(names);
}

} // namespace

const TSheetWaits& SheetWaits(const TDevice& device) {
    for (const TSheetWaitsRow& row : SheetWaitsRows)
        if (row.Device == device.Name) return row.Waits;
    return LaterSheets;
}

bool HidesSignatureWhenLocked(const TDevice& device) {
    return Lists(HiddenSignatures, device);
}

bool FusesLockedByLockBit1(const TDevice& device) {
    return Lists(FusesLocked, device);
}

bool EraseEndsWithResetPulse(const TDevice& device) {
    return Lists(EraseWithResetPulse, device);
}

bool EEPROMReadsWhileBusy(const TDevice& device, std::uint8_t value) {
    for (const TEEPROMPollRow& row : EEPROMPollRows)
        if (row.Device == device.Name) return value == row.P1 || value == row.P2;
    return false;
}
