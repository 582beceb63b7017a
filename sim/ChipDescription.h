#pragma once
// The parameters of one simulated AVR part: plain data, so a table (or a device record) can fill it.
// What the instructions mean is decided by the instruction family, not by these numbers.

#include <cstdint>
#include <span>
#include <string_view>

// Groups of parts whose serial-programming instructions for fuses, lock bits, signature and
// calibration bytes have one shape.
enum TInstructionFamily {
    ifAT90S,   // AT90S1200, AT90S2313, AT90S8515: lock write only
    ifTiny12,  // ATtiny12, ATtiny15: one fuse byte, lock bits in byte 2
    ifTiny26,  // ATtiny26: low and high fuse, lock bits 1..0 in byte 2
    ifTiny13,  // ATtiny13 and the later tiny parts: mega-style fuses, zero bits in byte 2
    ifMega103, // ATmega103: fuse bits in byte 2, read back in another layout
    ifMega161, // ATmega161: one fuse byte in byte 4 with fixed bits
    ifMega163, // ATmega163, ATmega323: low and high fuse with fixed bits
    ifMega,    // ATmega8, ATmega128, ATmega2560 and most others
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

struct TChipDescription {
    std::string_view Name;
    std::uint8_t Signature[3] = {};
    std::uint32_t FlashSize = 0;     // bytes
    std::uint32_t FlashPageSize = 0; // bytes; 0 = byte-wise flash writes
    std::uint32_t EepromSize = 0;    // bytes, byte-wise writes
    TInstructionFamily Family = ifMega;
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
};

// Flash beyond 128 KB needs the extended address byte.
inline bool HasExtendedAddress(const TChipDescription& d) {
    return d.FlashSize > 0x20000;
}

// The ready-made descriptions, in table order.
std::span<const TChipDescription> ChipDescriptions();
// By name, ignoring ASCII case; nullptr when the table has no such part.
const TChipDescription* FindChipDescription(std::string_view name);
