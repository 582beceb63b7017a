#pragma once
// The parameters of one simulated AVR part: plain data, so a table (or a device record) can fill it.
// What the instructions mean is decided by the part's instruction table, not by these numbers.

#include <cstdint>
#include <span>
#include <string_view>

// The serial-programming instruction table of each simulated part's data sheet.
enum TInstructionTable {
    itAT90S1200,  // 0838
    itAT90S2313,  // 0839
    itATtiny12,   // 1006
    itATtiny13,   // 2535
    itATtiny26,   // 1477
    itATmega8,    // 2486
    itATmega16,   // 2466
    itATmega103,  // 0945
    itATmega128,  // 2467
    itATmega2560, // 2549
    itATmega161,  // 1228
    itATmega163,  // 1142
    itAT90S2343,  // 1004
    itAT90S4433,  // 1042
    itATtiny25,   // 2586, 2588
    itATmega325,  // 2570
};

// Values that data polling reads at a location being programmed: P1 in the first half of the
// busy window (auto-erase), P2 in the second.
struct TPollValues {
    std::uint8_t P1 = 0xFF;
    std::uint8_t P2 = 0xFF;
};

// A fuse or lock byte: its factory value and the bits the part implements (0: no such byte).
// Bits not implemented read as 1.
struct TFuseByte {
    std::uint8_t Default = 0xFF;
    std::uint8_t Bits = 0;
};

enum TFuseKind { fkLow, fkHigh, fkExt, fkLock };

// The fuse bit that keeps the EEPROM through a chip erase while programmed (0): EESAVE.
struct TFuseBit {
    TFuseKind Fuse = fkLow;
    std::uint8_t Mask = 0; // 0: the part has no such fuse
};

struct TChipDescription {
    std::string_view Name;
    std::uint8_t Signature[3] = {};
    std::uint32_t FlashSize = 0;     // bytes
    std::uint32_t FlashPageSize = 0; // bytes; 0 = byte-wise flash writes
    std::uint32_t EepromSize = 0;    // bytes, byte-wise writes
    TInstructionTable Instructions = itATmega128;
    std::uint8_t CalibrationCount = 0;
    std::uint8_t Calibration[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Reply byte 3 of programming enable echoes 53h.
    bool EnableEcho = true;
    // After a failed programming enable the part listens again only after a RESET pulse;
    // otherwise it keeps framing, so an extra SCK pulse shifts it into step.
    bool ResyncByReset = true;
    // Busy windows (tWD) in microseconds.
    std::uint32_t FlashWriteUs = 0; // byte write or page write
    std::uint32_t EepromWriteUs = 0;
    std::uint32_t EraseUs = 0;
    std::uint32_t FuseWriteUs = 0; // fuse and lock writes
    TPollValues FlashPoll;
    TPollValues EepromPoll;
    TFuseByte LowFuse;
    TFuseByte HighFuse;
    TFuseByte ExtFuse;
    TFuseByte Lock;
    // Lock bit 1 also locks the fuse bits against serial programming (lock modes 2 and 3).
    bool FusesLocked = false;
    // Locked in lock mode 3, a signature read answers the byte's address instead.
    bool HidesSignature = false;
    // After a chip erase the part takes no instruction until RESET has had a positive pulse.
    bool EraseEndsWithResetPulse = false;
    TFuseBit EESave;
};

// The ready-made descriptions, in table order.
std::span<const TChipDescription> ChipDescriptions();
// By name, ignoring ASCII case; nullptr when the table has no such part.
const TChipDescription* FindChipDescription(std::string_view name);
