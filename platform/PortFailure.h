#pragma once
// The failure of a register access: the port is not open, is gone or refuses the request.

#include "model/Exceptions.h"

#include <system_error>

// EBadPort naming the system's reason.
EBadPort PortAccessFailure(const std::error_code& reason);
// EBadPort for a pin access while no port is open: a pin write would be lost and a read would
// answer a level nobody drove.
EBadPort PortNotOpen();
