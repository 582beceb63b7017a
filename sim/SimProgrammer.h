#pragma once
// The intelligent programmer on the far side of a simulated parallel port: the wire side of its
// firmware. The host strobes every bit on its clock line; the programmer acknowledges by pulling
// ready low and re-arms by raising it again once the strobe is released and any work the byte
// started is done. While ready is high and no bit moves, data-in tells whether the programmer has
// bytes for the host (low) or waits for one (high). Bits from the host are answered with the bits
// of the echo byte "*" on data-in; bits to the host appear on data-in while ready is low.
// The programmer runs while the host drives the data lines 2..9 high (its supply) and its reset
// line high; each start sends the identification. Times come from the clock handed in.

#include "platform/Clock.h"
#include "platform/LptPort.h"
#include "sim/SimChip.h"
#include "sim/SimFirmware.h"

#include <cstdint>
#include <string>
#include <vector>

enum TReadyLine { rlWorking, rlStuckLow, rlStuckHigh };

class TSimProgrammer : public TPortPeer {
public:
    static constexpr int kReset = 1, kClock = 14, kDataOut = 16, kReady = 10, kDataIn = 11;
    // From a strobe to its acknowledgement, and from the strobe's release to ready again.
    static constexpr std::uint64_t AckNs = 1000;
    static constexpr std::uint64_t RearmNs = 1000;
    // From the end of a reset to the identification.
    static constexpr std::uint64_t BootNs = 100000000;
    static constexpr std::uint8_t Echo = '*';

    // `chip` (not owned) hangs on the programmer's target connector; nullptr: nothing is connected.
    TSimProgrammer(TSimChip* chip, TClock& clock);

    void OutputsChanged(std::uint32_t pinLevels) override;
    std::uint32_t InputLevels() override;

    TSimFirmware& Firmware() { return Code; }

    // Faults.
    void SetEchoByte(std::uint8_t echo) { EchoByte = echo; }
    void SetReadyLine(TReadyLine state) { ReadyLine = state; }

    // Bytes taken from the host and bytes handed to it, in order.
    const std::vector<std::uint8_t>& Received() const { return ReceivedBytes; }
    const std::vector<std::uint8_t>& Sent() const { return SentBytes; }
    // Strobes the host gave while the programmer was not ready, and other breaches of the handshake.
    const std::vector<std::string>& Violations() const { return ViolationLog; }
    int Restarts() const { return RestartCount; }
    // Clears the byte records, the violations and the firmware's command letters.
    void ClearRecords();

private:
    static bool Level(std::uint32_t pins, int n) { return (pins >> n) & 1; }
    void Restart(std::uint64_t now);
    void StrobeRise(std::uint64_t now, bool dataOut);
    void StrobeFall(std::uint64_t now);

    TClock& Time;
    TSimFirmware Code;
    bool Running = false;
    bool Strobe = false;

    // The bit under way: taken at the strobe's rise, acknowledged from AckAt on.
    bool Taken = false;
    bool Sending = false;
    bool BitLevel = false;
    int BitIndex = 0;
    std::uint8_t Shift = 0;
    std::uint64_t AckAt = 0;
    // Ready rises again at this time, once re-armed and done with the byte's work.
    std::uint64_t ReadyAt = 0;

    std::uint8_t EchoByte = Echo;
    TReadyLine ReadyLine = rlWorking;
    std::vector<std::uint8_t> ReceivedBytes;
    std::vector<std::uint8_t> SentBytes;
    std::vector<std::string> ViolationLog;
    int RestartCount = 0;
};
