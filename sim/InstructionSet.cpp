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

// Each part's instruction table as its data sheet prints it. 'a' and 'b' are address bits, as the
// data sheets write them; the numbered fuse and lock bits are 'i' in a write and 'o' in a read.
// H (low or high byte) gives two rows.

constexpr TShape AT90S1200[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 0000 000a bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 0000 000a bbbb bbbb oooo oooo"},
    {inWriteFlashLow, fkLow, "0100 0000 0000 000a bbbb bbbb iiii iiii"},
    {inWriteFlashHigh, fkLow, "0100 1000 0000 000a bbbb bbbb iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 0000 0000 00bb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 0000 0000 00bb bbbb iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
};

constexpr TShape AT90S2313[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 xxxx xxaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 xxxx xxaa bbbb bbbb oooo oooo"},
    {inWriteFlashLow, fkLow, "0100 0000 xxxx xxaa bbbb bbbb iiii iiii"},
    {inWriteFlashHigh, fkLow, "0100 1000 xxxx xxaa bbbb bbbb iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 xxxx xxxx xbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx xxxx xbbb bbbb iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 111x xiix xxxx xxxx xxxx xxxx"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
};

// "Read Lock and Fuse Bits (AT90S/LS2343) ... 12Sx xxxR": both lock bits, SPIEN and RCEN in one read.
constexpr TShape AT90S2343[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 0000 00aa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 0000 00aa bbbb bbbb oooo oooo"},
    {inWriteFlashLow, fkLow, "0100 0000 0000 00aa bbbb bbbb iiii iiii"},
    {inWriteFlashHigh, fkLow, "0100 1000 0000 00aa bbbb bbbb iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 0000 0000 xbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 0000 0000 xbbb bbbb iiii iiii"},
    {inReadFuse, fkLow, "0101 1000 xxxx xxxx xxxx xxxx pqox xxxo"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    {inWriteFuse, fkLow, "1010 1100 1011 111i xxxx xxxx xxxx xxxx"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
};

// Fuse bits written in byte 2, read in byte 4 with SPIEN ('8') above them.
constexpr TShape AT90S4433[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 xxxx xaaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 xxxx xaaa bbbb bbbb oooo oooo"},
    {inWriteFlashLow, fkLow, "0100 0000 xxxx xaaa bbbb bbbb iiii iiii"},
    {inWriteFlashHigh, fkLow, "0100 1000 xxxx xaaa bbbb bbbb iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 xxxx xxxx bbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx xxxx bbbb bbbb iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxxx xoox"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 101i iiii xxxx xxxx xxxx xxxx"},
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx xxoo oooo"},
};

constexpr TShape ATtiny12[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 xxxx xxxa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 xxxx xxxa bbbb bbbb oooo oooo"},
    {inWriteFlashLow, fkLow, "0100 0000 xxxx xxxa bbbb bbbb iiii iiii"},
    {inWriteFlashHigh, fkLow, "0100 1000 xxxx xxxa bbbb bbbb iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 xxxx xxxx xxbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx xxxx xxbb bbbb iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxxx xoox"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx 0000 00bb oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 0000 oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 101x xxxx xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx oooo oooo"},
};

constexpr TShape ATtiny13[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 0000 000a bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 0000 000a bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 000x xxxx xxxx bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 000x xxxx xxxx bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 0000 000a bbbb xxxx xxxx xxxx"},
    {inReadEeprom, fkLow, "1010 0000 000x xxxx xxbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 000x xxxx xxbb bbbb iiii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx xxoo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadSignature, fkLow, "0011 0000 000x xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 000x xxxx 0000 000b oooo oooo"},
};

constexpr TShape ATtiny26[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 xxxx xxaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 xxxx xxaa bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 xxxx xxxx xxxx bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 xxxx xxxx xxxx bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 xxxx xxaa bbbb xxxx xxxx xxxx"},
    {inReadEeprom, fkLow, "1010 0000 xxxx xxxx xbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx xxxx xbbb bbbb iiii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx xxxx xxoo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 1111 11ii"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx xxxi iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 00bb oooo oooo"},
};

constexpr TShape ATmega8[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 0000 aaaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 0000 aaaa bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 0000 xxxx xxxb bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 0000 xxxx xxxb bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 0000 aaaa bbbx xxxx xxxx xxxx"},
    {inReadEeprom, fkLow, "1010 0000 00xx xxxa bbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 00xx xxxa bbbb bbbb iiii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx xxoo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadSignature, fkLow, "0011 0000 00xx xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx iiii iiii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 00xx xxxx 0000 00bb oooo oooo"},
};

// The ATmega16 and the later data sheets give their instructions in hexadecimal; every byte is taken
// as printed, "$AC $E0 $00" fixing all sixteen bits.
constexpr TShape ATmega16[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 0000 0000 0000 0000"},
    {inChipErase, fkLow, "1010 1100 1000 0000 0000 0000 0000 0000"},
    {inLoadPageHigh, fkLow, "0100 1000 aaaa aaaa aaaa aaaa iiii iiii"},
    {inLoadPageLow, fkLow, "0100 0000 aaaa aaaa aaaa aaaa iiii iiii"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadEeprom, fkLow, "1010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadLock, fkLock, "0101 1000 0000 0000 0000 0000 oooo oooo"},
    {inReadSignature, fkLow, "0011 0000 0000 0000 0000 00aa oooo oooo"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 0000 0000 oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 0000 0000 oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 0000 0000 0000 00bb oooo oooo"},
    {inWritePage, fkLow, "0100 1100 000a aaaa aa00 0000 0000 0000"},
    {inWriteEeprom, fkLow, "1100 0000 aaaa aaaa aaaa aaaa iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1110 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 0000 0000 iiii iiii"},
};

constexpr TShape ATmega103[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 xxxx xxxx xbbb bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 xxxx xxxx xbbb bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 aaaa aaaa bxxx xxxx xxxx xxxx"},
    {inReadEeprom, fkLow, "1010 0000 xxxx aaaa bbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx aaaa bbbb bbbb iiii iiii"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxxx xoox"},
    {inWriteLock, fkLock, "1010 1100 1111 1ii1 xxxx xxxx xxxx xxxx"},
    // Written in byte 2 (EESAVE, SUT1, SUT0), read with SPIEN and a fixed 1 beside them.
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx xxox o1oo"},
    {inWriteFuse, fkLow, "1010 1100 1011 i1ii xxxx xxxx xxxx xxxx"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
};

constexpr TShape ATmega128[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 xxxx xxxx xbbb bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 xxxx xxxx xbbb bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 aaaa aaaa bxxx xxxx xxxx xxxx"},
    {inReadEeprom, fkLow, "1010 0000 xxxx aaaa bbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx aaaa bbbb bbbb iiii iiii"},
    {inReadLock, fkLock, "0101 1000 0000 0000 xxxx xxxx xxoo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx iiii iiii"},
    {inWriteFuse, fkExt, "1010 1100 1010 0100 xxxx xxxx xxxx xxii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx oooo oooo"},
    {inReadFuse, fkExt, "0101 0000 0000 1000 xxxx xxxx oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 00xx xxxx 0000 00bb oooo oooo"},
};

// Hexadecimal, read as the ATmega16 table above.
constexpr TShape ATmega2560[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 0000 0000 0000 0000"},
    {inChipErase, fkLow, "1010 1100 1000 0000 0000 0000 0000 0000"},
    {inLoadExtAddress, fkLow, "0100 1101 0000 0000 aaaa aaaa 0000 0000"},
    {inLoadPageHigh, fkLow, "0100 1000 0000 0000 aaaa aaaa iiii iiii"},
    {inLoadPageLow, fkLow, "0100 0000 0000 0000 aaaa aaaa iiii iiii"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadEeprom, fkLow, "1010 0000 0000 aaaa aaaa aaaa oooo oooo"},
    {inReadLock, fkLock, "0101 1000 0000 0000 0000 0000 oooo oooo"},
    {inReadSignature, fkLow, "0011 0000 0000 0000 0000 00aa oooo oooo"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 0000 0000 oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 0000 0000 oooo oooo"},
    {inReadFuse, fkExt, "0101 0000 0000 1000 0000 0000 oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 0000 0000 0000 0000 oooo oooo"},
    {inWritePage, fkLow, "0100 1100 aaaa aaaa aaaa aaaa 0000 0000"},
    {inWriteEeprom, fkLow, "1100 0000 0000 aaaa aaaa aaaa iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1110 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 0000 0000 iiii iiii"},
    {inWriteFuse, fkExt, "1010 1100 1010 0100 0000 0000 iiii iiii"},
};

// ATtiny25/45/85 (2586D Table 23-10); the ATtiny261/461/861 (2588B Table 22-15) print the same.
// Their shared table spells the EEPROM address "00aa aaaa", too short for every one of the parts:
// the address takes the bits the part's EEPROM needs.
constexpr TShape ATtiny25[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 0000 0000 0000 0000"},
    {inChipErase, fkLow, "1010 1100 1000 0000 0000 0000 0000 0000"},
    {inLoadPageHigh, fkLow, "0100 1000 aaaa aaaa aaaa aaaa iiii iiii"},
    {inLoadPageLow, fkLow, "0100 0000 aaaa aaaa aaaa aaaa iiii iiii"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadEeprom, fkLow, "1010 0000 0000 0000 0aaa aaaa oooo oooo"},
    {inReadLock, fkLock, "0101 1000 0000 0000 0000 0000 oooo oooo"},
    {inReadSignature, fkLow, "0011 0000 0000 0000 0000 00aa oooo oooo"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 0000 0000 oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 0000 0000 oooo oooo"},
    {inReadFuse, fkExt, "0101 0000 0000 1000 0000 0000 oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 0000 0000 0000 0000 oooo oooo"},
    {inWritePage, fkLow, "0100 1100 aaaa aaaa aaaa aaaa 0000 0000"},
    {inWriteEeprom, fkLow, "1100 0000 0000 0000 0aaa aaaa iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1110 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 0000 0000 iiii iiii"},
    {inWriteFuse, fkExt, "1010 1100 1010 0100 0000 0000 iiii iiii"},
};

// ATmega325/3250/645/6450 (2570N Table 27-15).
constexpr TShape ATmega325[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 0000 0000 0000 0000"},
    {inChipErase, fkLow, "1010 1100 1000 0000 0000 0000 0000 0000"},
    {inLoadPageHigh, fkLow, "0100 1000 0000 0000 aaaa aaaa iiii iiii"},
    {inLoadPageLow, fkLow, "0100 0000 0000 0000 aaaa aaaa iiii iiii"},
    {inReadFlashHigh, fkLow, "0010 1000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadFlashLow, fkLow, "0010 0000 aaaa aaaa aaaa aaaa oooo oooo"},
    {inReadEeprom, fkLow, "1010 0000 0000 00aa aaaa aaaa oooo oooo"},
    {inReadLock, fkLock, "0101 1000 0000 0000 0000 0000 oooo oooo"},
    {inReadSignature, fkLow, "0011 0000 0000 0000 0000 00aa oooo oooo"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 0000 0000 oooo oooo"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 0000 0000 oooo oooo"},
    {inReadFuse, fkExt, "0101 0000 0000 1000 0000 0000 oooo oooo"},
    {inReadCalibration, fkLow, "0011 1000 0000 0000 0000 0000 oooo oooo"},
    {inWritePage, fkLow, "0100 1100 aaaa aaaa aaaa aaaa 0000 0000"},
    {inWriteEeprom, fkLow, "1100 0000 0000 00aa aaaa aaaa iiii iiii"},
    {inWriteLock, fkLock, "1010 1100 1110 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 0000 0000 iiii iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 0000 0000 iiii iiii"},
    {inWriteFuse, fkExt, "1010 1100 1010 0100 0000 0000 iiii iiii"},
};

constexpr TShape ATmega161[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 xxxa aaaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 xxxa aaaa bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 xxxx xxxx xxbb bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 xxxx xxxx xxbb bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 xxxa aaaa bbxx xxxx iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 xxxx xxxa bbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx xxxa bbbb bbbb iiii iiii"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxoo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 101x xxxx xxxx xxxx 1i1i iiii"},
    {inReadFuse, fkLow, "0101 0000 xxxx xxxx xxxx xxxx xoxo oooo"},
};

// The high fuse read comes before the lock read, whose second and third bytes it also matches.
constexpr TShape ATmega163[] = {
    {inProgEnable, fkLow, "1010 1100 0101 0011 xxxx xxxx xxxx xxxx"},
    {inChipErase, fkLow, "1010 1100 100x xxxx xxxx xxxx xxxx xxxx"},
    {inReadFlashLow, fkLow, "0010 0000 xxxa aaaa bbbb bbbb oooo oooo"},
    {inReadFlashHigh, fkLow, "0010 1000 xxxa aaaa bbbb bbbb oooo oooo"},
    {inLoadPageLow, fkLow, "0100 0000 xxxx xxxx xxbb bbbb iiii iiii"},
    {inLoadPageHigh, fkLow, "0100 1000 xxxx xxxx xxbb bbbb iiii iiii"},
    {inWritePage, fkLow, "0100 1100 xxxa aaaa bbxx xxxx iiii iiii"},
    {inReadEeprom, fkLow, "1010 0000 xxxx xxxa bbbb bbbb oooo oooo"},
    {inWriteEeprom, fkLow, "1100 0000 xxxx xxxa bbbb bbbb iiii iiii"},
    {inReadFuse, fkHigh, "0101 1000 0000 1000 xxxx xxxx xxxx 1ooo"},
    {inReadLock, fkLock, "0101 1000 xxxx xxxx xxxx xxxx xxoo oooo"},
    {inWriteLock, fkLock, "1010 1100 111x xxxx xxxx xxxx 11ii iiii"},
    {inReadSignature, fkLow, "0011 0000 xxxx xxxx xxxx xxbb oooo oooo"},
    {inWriteFuse, fkLow, "1010 1100 1010 0000 xxxx xxxx ii11 iiii"},
    {inWriteFuse, fkHigh, "1010 1100 1010 1000 xxxx xxxx 1111 1iii"},
    {inReadFuse, fkLow, "0101 0000 0000 0000 xxxx xxxx ooxx oooo"},
    {inReadCalibration, fkLow, "0011 1000 xxxx xxxx 0000 0000 oooo oooo"},
};

std::span<const TShape> TableShapes(TInstructionTable table) {
    switch (table) {
    case itAT90S1200:
        return AT90S1200;
    case itAT90S2313:
        return AT90S2313;
    case itATtiny12:
        return ATtiny12;
    case itATtiny13:
        return ATtiny13;
    case itATtiny26:
        return ATtiny26;
    case itATmega8:
        return ATmega8;
    case itATmega16:
        return ATmega16;
    case itATmega103:
        return ATmega103;
    case itATmega128:
        return ATmega128;
    case itATmega2560:
        return ATmega2560;
    case itATmega161:
        return ATmega161;
    case itATmega163:
        return ATmega163;
    case itAT90S2343:
        return AT90S2343;
    case itAT90S4433:
        return AT90S4433;
    case itATtiny25:
        return ATtiny25;
    case itATmega325:
        return ATmega325;
    }
    return {};
}

TPattern Compile(const TShape& shape) {
    std::string bits;
    for (char c : shape.Bits)
        if (c != ' ') bits += c;
    if (bits.size() != 32 || bits.find_first_not_of("01xabiopq") != std::string::npos)
        throw std::logic_error("bad instruction shape");
    // In a read the fourth byte is the reply; in a write it is sent, and its fixed bits must match.
    const bool read = bits.find_first_of("opq") != std::string::npos;
    TPattern p{shape.Instruction, shape.Fuse, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 32; ++i) {
        const int bit = 31 - i;
        const std::uint32_t m = std::uint32_t{1} << bit;
        const char c = bits[static_cast<std::size_t>(i)];
        if (read && bit < 8) {
            if (c == 'o') p.OutputMask |= static_cast<std::uint8_t>(m);
            if (c == '1' || c == 'x') p.OutputOnes |= static_cast<std::uint8_t>(m);
            if (c == 'p') p.Lock1Output |= static_cast<std::uint8_t>(m);
            if (c == 'q') p.Lock2Output |= static_cast<std::uint8_t>(m);
            continue;
        }
        if (c == '0' || c == '1') p.FixedMask |= m;
        if (c == '1') p.FixedValue |= m;
        if (c == 'a' || c == 'b') p.AddressMask |= m;
        if (c == 'i') p.InputMask |= m;
    }
    return p;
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
    for (const TShape& s : TableShapes(description.Instructions))
        out.push_back(Compile(s));
    return out;
}

std::optional<TDecoded> Decode(const std::vector<TPattern>& patterns, const TInstructionBytes& bytes,
                               int count) {
    const std::uint32_t word = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                               std::uint32_t{bytes[2]} << 8 | bytes[3];
    for (const TPattern& p : patterns) {
        if (count < 4 && !p.IsRead()) continue;
        if ((word & p.FixedMask) != p.FixedValue) continue;
        // Address bits sit in bytes 2 and 3 at their own weight; the others count as 0.
        TDecoded d{&p, (word & p.AddressMask) >> 8, 0, 0};
        for (int byte = 0; byte < 4; ++byte) {
            const int shift = 24 - 8 * byte;
            const auto mask = static_cast<std::uint8_t>(p.InputMask >> shift);
            if (mask != 0) d.Data = bytes[static_cast<std::size_t>(byte)], d.DataMask = mask;
        }
        return d;
    }
    return std::nullopt;
}

std::uint8_t OutputByte(const TPattern& pattern, std::uint8_t value, std::uint8_t lock) {
    const int lock1 = (lock & 0x02) ? pattern.Lock1Output : 0;
    const int lock2 = (lock & 0x04) ? pattern.Lock2Output : 0;
    return static_cast<std::uint8_t>((value & pattern.OutputMask) | pattern.OutputOnes | lock1 | lock2);
}
