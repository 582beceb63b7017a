#pragma once
// The failure of a byte write that never read back, polled or read once after its wait, with what may
// have caused it.

#include "model/PartFacts.h"
#include "programmer/SignatureCheck.h"

#include <cstdint>
#include <string>

// The chip answers, but did not take the byte at `address`. `lockKnown`: the lock bits were read and
// allow the write; elsewhere the lock may be the cause.
EChipFailure UntakenWrite(TPartMemory memory, std::uint32_t address, bool lockKnown,
                          const std::string& source);
