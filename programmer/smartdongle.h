#pragma once
// Base of the parallel-port programmer drivers: the one port object of the process, the settings
// the drivers share with the window, the pin assignment and the port-mode register.

#include "platform/LptPort.h"
#include "programmer/IspTypes.h"

#include <cstdint>

// The only parallel-port access object; null until CreateLptDriver.
extern TLptPort* LptDriver;
// Kind of link the intelligent programmer has opened: 0 none, 2 parallel port.
extern std::int32_t LinkState;
// Programming speed, 0 fastest to 7 slowest.
extern std::uint8_t SpeedIndex;
// Wait between the reset steps of an open, in milliseconds.
extern std::uint16_t ResetDelay;
// The intelligent programmer skips blank EEPROM blocks.
extern bool PartialWrite;

// Creates LptDriver when absent; the backend follows WENDRIX_LPT: unset -> the system's parallel
// ports, "sim" or "sim:<device name>" -> a simulated port with the cable and that chip on it
// (ATmega128 when no name is given). Raises Exception for an unknown simulated device.
void CreateLptDriver();
// Frees LptDriver and whatever hangs on it.
void FreeLptDriver();
// LptDriver; raises EBadPort "Parallel Port unavailable or port in use!" while there is none.
TLptPort& RequireLptDriver();

class TSmartParallel : public TISPProgrammer {
public:
    // Sets the shared ResetDelay to 20 until the first LoadSettings.
    TSmartParallel();

    void Close() override;
    void LeaveProgMode() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ApplyECR() override;
    void RestoreECR() override;
    // Tries every register value 0..255 until BeginOperation succeeds and stores the first that does.
    void ScanECR() override;

    // Enters the target's programming mode before an operation; the cable driver provides it.
    virtual void BeginOperation();

    void SetDataOutPin(std::int32_t pin) { DataOutPin = pin; }
    void SetClockPin(std::int32_t pin) { ClockPin = pin; }
    void SetReadyPin(std::int32_t pin) { ReadyPin = pin; }
    void SetDataInPin(std::int32_t pin) { DataInPin = pin; }
    void SetAuxPin(std::int32_t pin) { AuxPin = pin; }
    void SetResetPin(std::int32_t pin) { ResetPin = pin; }
    void SetPollLimit(std::int32_t limit) { PollLimit = limit; }

    bool InProgMode = false;
    std::uint8_t SavedECR = 0;
    std::int32_t DataOutPin = 16;
    std::int32_t ClockPin = 14;
    std::int32_t ReadyPin = 10;
    std::int32_t DataInPin = 11;
    std::int32_t AuxPin = 17;
    std::int32_t ResetPin = 1;
    std::int32_t PollLimit = 0;
    std::uint16_t PortIndex = 0; // 0 = LPT1
    // Write delay overrides; 0 = the device's default.
    std::uint8_t FlashTimeOverride = 0;
    std::uint8_t EEPROMTimeOverride = 0;
};
