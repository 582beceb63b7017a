#include "platform/PortFailure.h"

EBadPort PortAccessFailure(const std::error_code& reason) {
    return EBadPort("Parallel port access failed: " + reason.message());
}
