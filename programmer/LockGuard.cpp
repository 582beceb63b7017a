#include "programmer/LockGuard.h"

#include "model/Device.h"
#include "model/Exceptions.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"
#include "programmer/Programmer.h"
#include "programmer/SignatureCheck.h"

#include <string>
#include <string_view>

const char* const EraseFirstHint = "Erase the chip first: the erase clears the lock bits";

namespace {

constexpr char LockBit1 = 'T';
constexpr char LockBit2 = 'U';
// Lock bits 1 and 2, which set the lock mode, then the boot lock bits.
constexpr std::string_view LockBits = "TUVWXY";

const char* const LocksKept = "lock bits cannot be cleared until the chip is erased";

const char* const ReadLockedHint =
    "Only a chip erase clears the lock bits, and it erases the flash with them";

bool Programmed(const std::string& bits, const std::string& layout, char letter) {
    return LayoutPosition(layout, letter) >= 0 && LayoutBit(bits, layout, letter) == '0';
}

int ModeThrough(const std::string& layout, std::uint8_t value) {
    const std::string bits = ByteToBinStr(value);
    if (!Programmed(bits, layout, LockBit1)) return 1;
    return Programmed(bits, layout, LockBit2) ? 3 : 2;
}

[[noreturn]] void Refuse(const TISPProgrammer& programmer, int mode, const char* what, const char* done,
                         const char* hint) {
    throw EChipFailure("the chip is in lock mode " + std::to_string(mode) + ": its " + what, done, true,
                       programmer.HardwareName, hint);
}

} // namespace

int LockMode(const TFuseOptions& lock, std::uint8_t read) {
    return ModeThrough(lock.ReadLayout, read);
}

int WrittenLockMode(const TFuseOptions& lock, std::uint8_t value) {
    return ModeThrough(lock.WriteLayout, value);
}

bool ClearsLockBit(const TFuseOptions& lock, std::uint8_t value, int mode) {
    return WrittenLockMode(lock, value) < mode;
}

bool ProgramsNoLockBit(const TFuseOptions& lock, std::uint8_t value) {
    const std::string bits = ByteToBinStr(value);
    for (const char letter : LockBits)
        if (Programmed(bits, lock.WriteLayout, letter)) return false;
    return true;
}

bool LockForbids(TLockedWork work, int mode) {
    return work == lwReadMemory ? mode == 3 : mode >= 2;
}

void RequireUnlocked(const TISPProgrammer& programmer, TLockedWork work, int mode) {
    if (!LockForbids(work, mode)) return;
    switch (work) {
    case lwWriteMemory:
        Refuse(programmer, mode, "flash and EEPROM cannot be programmed until the chip is erased",
               "nothing was written", EraseFirstHint);
    case lwWriteFuses:
        Refuse(programmer, mode, "fuses cannot be programmed until the chip is erased", "nothing was written",
               EraseFirstHint);
    case lwReadMemory:
        Refuse(programmer, mode,
               "flash and EEPROM cannot be read or verified until the chip is erased, which clears them",
               "nothing was changed", ReadLockedHint);
    }
}

void RefuseLockClear(const TISPProgrammer& programmer, int mode) {
    Refuse(programmer, mode, LocksKept, "nothing was written", EraseFirstHint);
}

void RequireLockBitsCleared(const TISPProgrammer& programmer, const TFuseOptions& lock, std::uint8_t value,
                            std::uint8_t read) {
    const std::string written = ByteToBinStr(value);
    const std::string got = ByteToBinStr(read);
    bool kept = false;
    bool bootOnly = true;
    for (const char letter : LockBits) {
        const bool left =
            LayoutPosition(lock.WriteLayout, letter) >= 0 && !Programmed(written, lock.WriteLayout, letter);
        if (!left || !Programmed(got, lock.ReadLayout, letter)) continue;
        kept = true;
        bootOnly = bootOnly && letter != LockBit1 && letter != LockBit2;
    }
    if (!kept) return;
    const int mode = LockMode(lock, read);
    if (ClearsLockBit(lock, value, mode)) Refuse(programmer, mode, LocksKept, "", EraseFirstHint);
    throw EChipFailure(std::string("the chip's ") + (bootOnly ? "boot lock bits" : "lock bits") +
                           " are programmed: they cannot be cleared until the chip is erased",
                       "", true, programmer.HardwareName, EraseFirstHint);
}

void RefuseEmptyLockWrite(const TISPProgrammer& programmer) {
    throw EChipFailure("no lock bit was programmed: the value programs none, and only a chip erase clears "
                       "lock bits",
                       "nothing was written", true, programmer.HardwareName, EraseFirstHint);
}
