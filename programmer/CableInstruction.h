#pragma once
// The cable driver's four-byte serial-programming instruction and the bytes it sends where nothing
// is carried.

#include "programmer/Programmer.h"

#include <cstdint>

// Bytes of an instruction that carry nothing: 00h, which several parts' data sheets fix there. The
// fourth byte of a read only clocks the reply out and stays FFh.
constexpr std::uint8_t NoData = 0x00;
constexpr std::uint8_t ReplyClock = 0xFF;

// One four-byte instruction; the result is the byte received while the fourth went out. A
// confirmed Abort stops the operation here, between two instructions.
inline std::uint8_t Instruction(TISPProgrammer& p, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                std::uint8_t b3) {
    p.HonourAbort();
    p.TransferByte(b0, true);
    p.TransferByte(b1, true);
    p.TransferByte(b2, true);
    return p.TransferByte(b3, true);
}

// An instruction that changes the chip's memories, fuses or lock bits.
inline void WriteInstruction(TISPProgrammer& p, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                             std::uint8_t b3) {
    p.HonourAbort();
    p.WriteSent = true;
    Instruction(p, b0, b1, b2, b3);
}
