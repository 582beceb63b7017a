#pragma once
// The failure of a register access on an open port: the port is gone or refuses the request.

#include "model/Exceptions.h"

#include <system_error>

// EBadPort naming the system's reason.
EBadPort PortAccessFailure(const std::error_code& reason);
