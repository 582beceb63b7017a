#include "platform/PortPins.h"

#include <iterator>

const TPinBinding* PinBinding(int pin) {
    if (pin < 1 || pin > static_cast<int>(std::size(PinTable))) return nullptr;
    return &PinTable[pin - 1];
}

std::uint8_t WithPinLevel(std::uint8_t value, const TPinBinding& pin, bool level) {
    const auto mask = static_cast<std::uint8_t>(1u << pin.Bit);
    return (level != pin.Inverted) ? static_cast<std::uint8_t>(value | mask)
                                   : static_cast<std::uint8_t>(value & ~mask);
}

bool PinLevel(std::uint8_t value, const TPinBinding& pin) {
    return (((value >> pin.Bit) & 1) != 0) != pin.Inverted;
}

std::uint32_t PinLevels(const TPortRegisters& registers) {
    std::uint32_t levels = 0;
    for (const TPinBinding& b : PinTable)
        if (PinLevel(registers[b.Register], b)) levels |= std::uint32_t{1} << b.Pin;
    return levels;
}

std::uint8_t StatusForLevels(std::uint32_t pinLevels) {
    std::uint8_t status = 0;
    for (const TPinBinding& b : PinTable)
        if (b.Register == reg_status) status = WithPinLevel(status, b, ((pinLevels >> b.Pin) & 1) != 0);
    return status;
}
