#include "platform/PortFailure.h"

EBadPort PortAccessFailure(const std::error_code& reason) {
    return EBadPort("Parallel port access failed: " + reason.message());
}

EBadPort PortNotOpen() {
    return EBadPort("Parallel port is not open");
}
