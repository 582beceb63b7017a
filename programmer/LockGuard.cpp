#include "programmer/LockGuard.h"

#include "model/Device.h"
#include "model/Exceptions.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"
#include "programmer/Programmer.h"
#include "programmer/SignatureCheck.h"

#include <string>

const char* const EraseFirstHint = "Erase the chip first: the erase clears the lock bits";

namespace {

constexpr char LockBit1 = 'T';
constexpr char LockBit2 = 'U';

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

void LockNotCleared(const TISPProgrammer& programmer, int mode) {
    Refuse(programmer, mode, LocksKept, "", EraseFirstHint);
}
