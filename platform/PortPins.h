#pragma once
// Where the connector pins of a PC parallel port live in its three registers. Both port backends
// drive every pin read and write from this one table; levels here are connector levels.

#include <cstdint>

enum TPortRegister { reg_data, reg_status, reg_control };

struct TPinBinding {
    int Pin;
    TPortRegister Register;
    std::uint8_t Bit;
    // The port inverts the line between register and connector.
    bool Inverted;
};

// Pins 1..17 in order; pins 18..25 are ground.
inline constexpr TPinBinding PinTable[] = {
    {1, reg_control, 0, true},   {2, reg_data, 0, false},    {3, reg_data, 1, false},
    {4, reg_data, 2, false},     {5, reg_data, 3, false},    {6, reg_data, 4, false},
    {7, reg_data, 5, false},     {8, reg_data, 6, false},    {9, reg_data, 7, false},
    {10, reg_status, 6, false},  {11, reg_status, 7, true},  {12, reg_status, 5, false},
    {13, reg_status, 4, false},  {14, reg_control, 1, true}, {15, reg_status, 3, false},
    {16, reg_control, 2, false}, {17, reg_control, 3, true},
};

// Bit n set for every pin n that lives in register `r`.
constexpr std::uint32_t RegisterPinMask(TPortRegister r) {
    std::uint32_t mask = 0;
    for (const TPinBinding& b : PinTable)
        if (b.Register == r) mask |= std::uint32_t{1} << b.Pin;
    return mask;
}
// Bit n set for every output pin n (data and control register).
constexpr std::uint32_t OutputPinMask() {
    return RegisterPinMask(reg_data) | RegisterPinMask(reg_control);
}
// Bit n set for every input pin n (status register).
constexpr std::uint32_t InputPinMask() {
    return RegisterPinMask(reg_status);
}

// The binding of pin n; nullptr outside 1..17.
const TPinBinding* PinBinding(int pin);

// Register contents of one port.
struct TPortRegisters {
    std::uint8_t Data = 0;
    std::uint8_t Status = 0;
    std::uint8_t Control = 0;

    std::uint8_t operator[](TPortRegister r) const {
        return r == reg_data ? Data : r == reg_status ? Status : Control;
    }
};

// Register value that puts `pin` at `level`, the other bits of `value` kept.
std::uint8_t WithPinLevel(std::uint8_t value, const TPinBinding& pin, bool level);
// Connector level of `pin` given its register's value.
bool PinLevel(std::uint8_t value, const TPinBinding& pin);
// Connector levels of all 17 pins (bit n is pin n).
std::uint32_t PinLevels(const TPortRegisters& registers);
// Status register value for the given input levels (bit n is pin n); the unused low bits read 0.
std::uint8_t StatusForLevels(std::uint32_t pinLevels);
