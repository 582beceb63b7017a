#pragma once
// The serial-programming instructions a simulated part understands, written in the data sheets'
// bit notation: '0'/'1' must match, 'x' is ignored, 'a' and 'b' carry address bits (bytes 2 and 3,
// at their own weight), 'i' data in, 'o' data out. In the fourth byte of a read, '0'/'1'/'x' are
// what the part sends there ('x' is sent as 1), and 'p' and 'q' send lock bits 1 and 2 where a part
// reads them with its fuse bits (the data sheets' '1' and '2').

#include "sim/ChipDescription.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

enum TChipInstruction {
    inProgEnable,
    inChipErase,
    inReadFlashLow,
    inReadFlashHigh,
    inWriteFlashLow, // byte-wise parts
    inWriteFlashHigh,
    inLoadPageLow, // paged parts
    inLoadPageHigh,
    inWritePage,
    inLoadExtAddress,
    inReadEeprom,
    inWriteEeprom,
    inReadSignature,
    inReadCalibration,
    inReadFuse,
    inWriteFuse,
    inReadLock,
    inWriteLock,
};

const TFuseByte& FuseOf(const TChipDescription& description, TFuseKind kind);

using TInstructionBytes = std::array<std::uint8_t, 4>;

// One instruction shape, compiled from its bit notation.
struct TPattern {
    TChipInstruction Instruction;
    TFuseKind Fuse; // for the fuse and lock instructions
    std::uint32_t FixedMask;
    std::uint32_t FixedValue;
    std::uint32_t AddressMask;
    std::uint32_t InputMask;
    // Fourth byte of a read: 'o' positions, the positions sent as 1, and those of lock bits 1 and 2.
    std::uint8_t OutputMask;
    std::uint8_t OutputOnes;
    std::uint8_t Lock1Output;
    std::uint8_t Lock2Output;
    bool IsRead() const { return (OutputMask | Lock1Output | Lock2Output) != 0; }
};

struct TDecoded {
    const TPattern* Pattern;
    std::uint32_t Address;
    std::uint8_t Data;     // the byte holding the 'i' bits
    std::uint8_t DataMask; // the 'i' bits within it
};

// The instructions of one part, as its data sheet's table gives them.
std::vector<TPattern> InstructionsFor(const TChipDescription& description);

// Matches the first `count` bytes (3: reads only, whose fourth byte is the reply; 4: everything).
std::optional<TDecoded> Decode(const std::vector<TPattern>& patterns, const TInstructionBytes& bytes,
                               int count);

// The fourth reply byte of a read whose 'o' bits come from `value`; its 'p' and 'q' bits come from
// the lock byte, which holds lock bit 1 in bit 1 and lock bit 2 in bit 2 on the parts that have them.
std::uint8_t OutputByte(const TPattern& pattern, std::uint8_t value, std::uint8_t lock = 0xFF);
