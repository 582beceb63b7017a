#pragma once
// The guards around every instruction that talks to a chip: a wrong part on the cable would take
// the selected device's image, fuses or lock bits and could be left unusable, and a read of it
// would pass another part's contents off as the selected one's; a chip that stops answering during
// a write (power lost, cable pulled) holds only part of the data.

#include <cstdint>

class TDevice;
class TISPProgrammer;

// Reads the chip's signature and raises EISPException, naming the selected device, its signatures, the
// chip's signature and the device it belongs to when the table knows one, unless the signature is
// one of the selected device's.
void RequireSelectedChip(TISPProgrammer& programmer);

// The check before a chip erase: as RequireSelectedChip, except that on a part that hides its
// signature when locked, a signature that is no device's leads to the host's question whether the
// chip is a locked one of the selected kind to be erased anyway.
void RequireChipToErase(TISPProgrammer& programmer);

// Reads the signature once more after a write: whether the chip still answers with one of the
// selected device's signatures (a part that no longer answers the programming enable does not).
bool ChipStillSelected(TISPProgrammer& programmer);
// Raises EISPException "the chip stopped answering during the write; it may hold part of the data".
[[noreturn]] void ChipStoppedAnswering(const TISPProgrammer& programmer);
// The check after a write: ChipStillSelected, else ChipStoppedAnswering.
void RequireChipAfterWrite(TISPProgrammer& programmer);

// Whether writing `lockValue` puts `device` in the lock mode in which it no longer shows its
// signature.
bool LockHidesSignature(const TDevice& device, std::uint8_t lockValue);
