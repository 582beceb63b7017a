#pragma once
// What the parts' data sheets say about their serial programming beyond the device table: how long
// a write keeps the part busy, how the lock bits bear on it, and how a chip erase ends.

#include <cstdint>
#include <string_view>

class TDevice;

// A memory the serial instructions write.
enum TPartMemory { pmFlash, pmEEPROM };

// The waits a data sheet gives before the next instruction may follow a write (its tWD values), the
// longest where it gives several, in microseconds: a flash byte or page, an EEPROM byte, a chip
// erase, a fuse or lock byte.
struct TSheetWaits {
    std::string_view Sheet; // the data sheet they come from
    std::uint32_t FlashUs;
    std::uint32_t EEPROMUs;
    std::uint32_t EraseUs;
    std::uint32_t FuseUs;
};

// The waits of `device`'s data sheet; for a later part whose sheet was not read, the most that any
// later sheet gives.
const TSheetWaits& SheetWaits(const TDevice& device);

// Whether an EEPROM byte still under way can read `value`, where the part's sheet gives the values it
// reads there apart from those of its flash: polling cannot see a write of such a value end.
bool EEPROMReadsWhileBusy(const TDevice& device, std::uint8_t value);

// Locked in lock mode 3, the part answers a signature read with the byte's address, not its
// signature.
bool HidesSignatureWhenLocked(const TDevice& device);

// Lock bit 1 also locks the fuse bits against serial programming (lock modes 2 and 3).
bool FusesLockedByLockBit1(const TDevice& device);

// The part ends a chip erase only through a RESET pulse, so it leaves programming mode on purpose
// there and a chip that was reset during the erase cannot be told from it.
bool EraseEndsWithResetPulse(const TDevice& device);
