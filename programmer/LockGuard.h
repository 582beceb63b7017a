#pragma once
// The guard of the lock bits: lock bit 1 programmed (lock mode 2) forbids writes of flash and EEPROM,
// and on many parts of the fuses; both lock bits (lock mode 3) forbid reads of flash and EEPROM too.
// A command the lock forbids is refused before it sends anything that would not take, or reads
// answers that are no data.

#include <cstdint>

class TFuseOptions;
class TISPProgrammer;

// What an operation is about to do that the lock bits may forbid.
enum TLockedWork { lwWriteMemory, lwReadMemory, lwWriteFuses };

// 1, 2 or 3 from the lock byte as read through `lock`'s read layout; 1 where the layout names no
// lock bit 1.
int LockMode(const TFuseOptions& lock, std::uint8_t read);
// The same for a lock byte about to be written, through the write layout.
int WrittenLockMode(const TFuseOptions& lock, std::uint8_t value);

// The hint after a write that a lock forbids or the chip did not take.
extern const char* const EraseFirstHint;

// Whether writing `value` through `lock` over lock mode `mode` would clear a programmed lock bit,
// which only an erase does.
bool ClearsLockBit(const TFuseOptions& lock, std::uint8_t value, int mode);
// Whether `value` programs none of the lock bits, boot lock bits among them, that `lock` writes.
bool ProgramsNoLockBit(const TFuseOptions& lock, std::uint8_t value);

// Whether lock mode `mode` forbids `work`.
bool LockForbids(TLockedWork work, int mode);

// Raises EChipFailure naming the lock mode when `mode` forbids `work`.
void RequireUnlocked(const TISPProgrammer& programmer, TLockedWork work, int mode);
// Raises EChipFailure: only an erase clears a programmed lock bit of lock mode `mode`.
[[noreturn]] void RefuseLockClear(const TISPProgrammer& programmer, int mode);
// After a lock write of `value` that read back `read`: raises EChipFailure where a lock bit that
// `value` leaves unprogrammed is still programmed, naming the lock mode where it is higher than the
// one `value` writes, else the boot lock bits where only they stay.
void RequireLockBitsCleared(const TISPProgrammer& programmer, const TFuseOptions& lock, std::uint8_t value,
                            std::uint8_t read);
// Raises EChipFailure before a lock write that would program no lock bit: it changes nothing, and
// only an erase clears one.
[[noreturn]] void RefuseEmptyLockWrite(const TISPProgrammer& programmer);
