#include "sim/InstructionSet.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

struct TShape {
    TChipInstruction Instruction;
    TFuseKind Fuse;
    std::string_view Bits;
};

constexpr TShape Common[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadEeprom, fkLow, "1010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 aaaa aaaa aaaa aaaa iiii iiii"},
};

constexpr TShape ByteFlash[] = {
    {inWriteFlashLow, fkLow, "0100 0000 aaaa aaaa aaaa aaaa iiii iiii"},
    {inWriteFlashHigh, fkLow, "0100 1000 aaaa aaaa aaaa aaaa iiii iiii"},
};

constexpr TShape PagedFlash[] = {
    {inLoadPageLow, fkLow, "0100 0000 xxxx xxxx aaaa aaaa iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 xxxx xxxx aaaa aaaa iiii iiii"},
    {inWritePage, fkLow, "0100 1100 aaaa aaaa aaaa aaaa xxxx xxxx"},
};

constexpr TShape ExtendedAddress[] = {
    {inLoadExtAddress, fkLow, "0100 1101 0000 0000 0000 000a xxxx xxxx"},
};

constexpr TShape AT90S[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxaa oooo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xiix xxxx xxxx xxxx xxxx"},
};

constexpr TShape Tiny12[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx 0000 00aa oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 0000 oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 101x xxxx xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx oooo oooo"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxxx xoox"},
};

constexpr TShape Tiny26[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx 0000 00aa oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 00aa oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx xxxi iiii"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inWriteLock, fkLock, "1010 1100 1111 11ii xxxx xxxx xxxx xxxx"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxxx xxoo"},
};

constexpr TShape Tiny13[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxaa oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 000a oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx oooo oooo"},
};

constexpr TShape Mega103[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxaa oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1011 i1ii xxxx xxxx xxxx xxxx"},
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx xxox o1oo"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxxx xoox"},
};

constexpr TShape Mega161[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxaa oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 101x xxxx xxxx xxxx 1i1i iiii"},
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx xoxo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx oooo oooo"},
};

constexpr TShape Mega163[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxaa oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 0000 oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx ii11 iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx ooxx oooo"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx 1111 1iii"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx xxxx 1ooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx oooo oooo"},
};

constexpr TShape Mega[] = {
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxaa oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 00aa oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inWriteFuse, fkExt, "1010 1100 1010 0100 xxxx xxxx iiii iiii"},
    {inReadFuse, fkExt, "0101 0000 0000 1000 xxxx xxxx oooo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx oooo oooo"},
};

std::span<const TShape> FamilyShapes(TInstructionFamily family) {
    switch (family) {
    case ifAT90S:
        return AT90S;
    case ifTiny12:
        return Tiny12;
    case ifTiny26:
        return Tiny26;
    case ifTiny13:
        return Tiny13;
    case ifMega103:
        return Mega103;
    case ifMega161:
        return Mega161;
    case ifMega163:
        return Mega163;
    case ifMega:
        return Mega;
    }
    return {};
}

TPattern Compile(const TShape& shape) {
    std::string bits;
    for (char c : shape.Bits)
        if (c != ' ') bits += c;
    if (bits.size() != 32 || bits.find_first_not_of("01xaio") != std::string::npos)
        throw std::logic_error("bad instruction shape");
    // In a read the fourth byte is the reply; in a write it is sent, and its fixed bits must match.
    const bool read = bits.find('o') != std::string::npos;
    TPattern p{shape.Instruction, shape.Fuse, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 32; ++i) {
        const int bit = 31 - i;
        const std::uint32_t m = std::uint32_t{1} << bit;
        const char c = bits[static_cast<std::size_t>(i)];
        if (read && bit < 8) {
            if (c == 'o') p.OutputMask |= static_cast<std::uint8_t>(m);
            if (c == '1' || c == 'x') p.OutputOnes |= static_cast<std::uint8_t>(m);
            continue;
        }
        if (c == '0' || c == '1') p.FixedMask |= m;
        if (c == '1') p.FixedValue |= m;
        if (c == 'a') p.AddressMask |= m;
        if (c == 'i') p.InputMask |= m;
    }
    return p;
}

void Append(std::vector<TPattern>& out, std::span<const TShape> shapes, const TChipDescription& d) {
    for (const TShape& s : shapes) {
        const bool fuseOp = s.Instruction == inReadFuse || s.Instruction == inWriteFuse ||
                            s.Instruction == inReadLock || s.Instruction == inWriteLock;
        if (fuseOp && FuseOf(d, s.Fuse).Bits == 0) continue;
        if (s.Instruction == inReadCalibration && d.CalibrationCount == 0) continue;
        out.push_back(Compile(s));
    }
}

std::uint32_t Gather(std::uint32_t word, std::uint32_t mask) {
    std::uint32_t r = 0;
    for (int bit = 31; bit >= 0; --bit) {
        const std::uint32_t m = std::uint32_t{1} << bit;
        if (mask & m) r = (r << 1) | ((word & m) ? 1 : 0);
    }
    return r;
}

} // namespace

const TFuseByte& FuseOf(const TChipDescription& description, TFuseKind kind) {
    switch (kind) {
    case fkLow:
        return description.LowFuse;
    case fkHigh:
        return description.HighFuse;
    case fkExt:
        return description.ExtFuse;
    case fkLock:
        return description.Lock;
    }
    return description.Lock;
}

std::vector<TPattern> InstructionsFor(const TChipDescription& description) {
    std::vector<TPattern> out;
    Append(out, Common, description);
    if (description.FlashPageSize == 0)
        Append(out, ByteFlash, description);
    else
        Append(out, PagedFlash, description);
    if (HasExtendedAddress(description)) Append(out, ExtendedAddress, description);
    Append(out, FamilyShapes(description.Family), description);
    return out;
}

std::optional<TDecoded> Decode(const std::vector<TPattern>& patterns, const TInstructionBytes& bytes,
                               int count) {
    const std::uint32_t word = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                               std::uint32_t{bytes[2]} << 8 | bytes[3];
    for (const TPattern& p : patterns) {
        if (count < 4 && !p.IsRead()) continue;
        if ((word & p.FixedMask) != p.FixedValue) continue;
        TDecoded d{&p, Gather(word, p.AddressMask), 0, 0};
        for (int byte = 0; byte < 4; ++byte) {
            const int shift = 24 - 8 * byte;
            const auto mask = static_cast<std::uint8_t>(p.InputMask >> shift);
            if (mask != 0) d.Data = bytes[static_cast<std::size_t>(byte)], d.DataMask = mask;
        }
        return d;
    }
    return std::nullopt;
}

std::uint8_t OutputByte(const TPattern& pattern, std::uint8_t value) {
    return static_cast<std::uint8_t>((value & pattern.OutputMask) | pattern.OutputOnes);
}
