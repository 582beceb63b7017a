#pragma once
// Parallel-port access: exactly the operations the drivers use. Pin levels are connector levels
// (the register inversions of pins 1, 11, 14 and 17 are undone underneath). A register access that
// fails on an open port raises EBadPort with the system's reason (PortAccessFailure), and a pin or
// data access while no port is open raises EBadPort (PortNotOpen); a write that would leave its
// register as it is makes no access.

#include <cstdint>
#include <memory>

class TLptPort {
public:
    virtual ~TLptPort() = default;

    // 1 or 2 opens the port driver through that instance, 0 closes it; failure leaves it closed.
    virtual void SetActive(int instance) = 0;
    // The open instance, 0 while closed.
    virtual int Active() const = 0;
    // Ports found; at least 1 once open.
    virtual int NumLPTs() const = 0;
    // Selects port n (1-based); reading gives the port actually selected.
    virtual void SetCurrentLPT(int n) = 0;
    virtual int CurrentLPT() const = 0;
    // I/O base of the selected port, 0 when it does not exist.
    virtual std::uint32_t BasePortAddress() const = 0;
    // Drives output pin n (1..17); input pins and other numbers are ignored.
    virtual void SetPin(int n, bool level) = 0;
    // Level at pin n; false outside 1..17.
    virtual bool Pin(int n) = 0;
    // Writes the data register (pins 2..9).
    virtual void SetDataPort(std::uint8_t value) = 0;
    // Extended control register; a port without one reads 0 and ignores writes.
    virtual std::uint8_t EcrPort() = 0;
    virtual void SetEcrPort(std::uint8_t value) = 0;
    // Exclusive use of the selected port; failure leaves it false and raises nothing.
    virtual void SetAcquired(bool acquired) = 0;
    virtual bool Acquired() const = 0;
};

// The far side of the connector of a simulated port: the cable and whatever hangs on it.
class TPortPeer {
public:
    virtual ~TPortPeer() = default;
    // Levels of all output pins after a register write: bit n is connector pin n.
    virtual void OutputsChanged(std::uint32_t pinLevels) = 0;
    // Levels the peer drives on the input pins 10, 11, 12, 13 and 15 (bit n is pin n).
    virtual std::uint32_t InputLevels() = 0;
};
