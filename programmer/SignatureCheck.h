#pragma once
// The guard in front of every instruction that writes a chip: a wrong part on the cable would take
// the selected device's image, fuses or lock bits and could be left unusable.

class TISPProgrammer;

// Reads the chip's signature and raises EISPException, naming the selected device, its signatures, the
// chip's signature and the device it belongs to when the table knows one, unless the signature is
// one of the selected device's.
void RequireSelectedChip(TISPProgrammer& programmer);
