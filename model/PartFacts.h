#pragma once
// What the parts' data sheets say about their serial programming beyond the device table: how the
// lock bits bear on it, and how a chip erase ends.

class TDevice;

// Locked in lock mode 3, the part answers a signature read with the byte's address, not its
// signature.
bool HidesSignatureWhenLocked(const TDevice& device);

// Lock bit 1 also locks the fuse bits against serial programming (lock modes 2 and 3).
bool FusesLockedByLockBit1(const TDevice& device);

// The part ends a chip erase only through a RESET pulse, so it leaves programming mode on purpose
// there and a chip that was reset during the erase cannot be told from it.
bool EraseEndsWithResetPulse(const TDevice& device);
