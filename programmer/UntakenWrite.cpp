#include "programmer/UntakenWrite.h"

#include "model/HexConversions.h"
#include "programmer/LockGuard.h"

namespace {

const char* const NotErasedHint = "Erase the chip first: programming only clears flash bits";
const char* const EEPROMNotTakenHint =
    "Check the target's power and connections and the speed in the setup screen, then run the command again";

} // namespace

// A flash bit only goes from 1 to 0, so a flash byte over one not erased does not read back either.
EChipFailure UntakenWrite(TPartMemory memory, std::uint32_t address, bool lockKnown,
                          const std::string& source) {
    const bool flash = memory == pmFlash;
    const char* name = flash ? "flash" : "EEPROM";
    const std::string found =
        std::string("the chip did not take the ") + name + " byte at " + IntToHex(address, 4) + "h";
    // What an erase would mend: the lock bits, or flash bits a byte cannot set.
    std::string erasable;
    if (!lockKnown)
        erasable = flash ? "it may be locked or not erased" : "it may be locked";
    else if (flash)
        erasable = "it may not be erased";

    if (erasable.empty()) return EChipFailure(found, "", false, source, EEPROMNotTakenHint);
    return EChipFailure(found + ": " + erasable + "; erase it first", "", false, source,
                        lockKnown ? NotErasedHint : EraseFirstHint);
}
