#pragma once
// The guards around every operation that talks to a chip. Before: a wrong part on the cable would
// take the selected device's image, fuses or lock bits and could be left unusable, and a read of it
// would pass another part's contents off as the selected one's. After: a chip that lost power, was
// reset or was swapped has left programming mode and answers no signature, so an operation is only
// done when the chip still answers it without a new programming enable. Between the operations of
// one command: the chip that the last one left in programming mode must still be there.

#include "model/Exceptions.h"

#include <cstdint>
#include <string>

class TDevice;
class TISPProgrammer;

// What an operation did to the chip, for the words of the failure after it.
enum TChipCommand { ccRead, ccWrite };

// Raises EISPException, naming the selected device, its signatures, the chip's signature and the
// device it belongs to when the table knows one, unless `signature` is one of the selected device's.
// The message ends in what `command` therefore did not do.
void RequireSelectedChip(const TISPProgrammer& programmer, const std::string& signature,
                         TChipCommand command);

// The check before a chip erase: as RequireSelectedChip, except that on a part that hides its
// signature when locked, a signature that is no device's leads to the host's question whether the
// chip is a locked one of the selected kind to be erased anyway.
void RequireChipToErase(const TISPProgrammer& programmer, const std::string& signature);

// Whether the chip still answers one of the selected device's signatures.
bool ChipStillSelected(const TISPProgrammer& programmer, const std::string& signature);
// Raises EISPException "the chip stopped answering during the read; nothing was changed" or, after
// a write, "... during the write; it may hold part of the data".
[[noreturn]] void ChipStoppedAnswering(const TISPProgrammer& programmer, TChipCommand command);

// The chip left programming mode between two operations of one command: it was reset, lost power or
// was swapped. The window adds what the command had done by then.
class EChipChanged : public EISPException {
public:
    using EISPException::EISPException;
    // The same failure, its message followed by "; " and `done`.
    EChipChanged After(const std::string& done) const;
};
[[noreturn]] void ChipChanged(const TISPProgrammer& programmer);

// Whether writing `lockValue` puts `device` in the lock mode in which it no longer shows its
// signature.
bool LockHidesSignature(const TDevice& device, std::uint8_t lockValue);

// What a part that hides its signature when locked answers after the lock write.
enum TLockedAnswer {
    laLocked,   // 00h 01h 02h, the bytes' addresses: the signature is hidden, the lock took
    laUnlocked, // its own signature: the lock did not take
    laNoChip    // anything else: no locked chip of this kind answers
};
TLockedAnswer LockedAnswer(const TDevice& device, const std::string& signature);
