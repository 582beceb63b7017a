#pragma once
// An AVR part in serial-programming mode, driven pin by pin: SPI mode 0 (MOSI sampled on the
// rising SCK edge, MISO changing after the falling one), four-byte instructions framed from the
// moment RESET goes low. Memories, fuses and busy windows follow the data sheets; time comes from
// the clock handed in, so tests run on a virtual clock.

#include "platform/Clock.h"
#include "sim/ChipDescription.h"
#include "sim/InstructionSet.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum TSimMemory { smFlash, smEeprom };

struct TSimInstruction {
    std::uint64_t TimeNs; // when the last bit arrived
    TInstructionBytes Bytes;
};

struct TSimViolation {
    std::uint64_t TimeNs;
    TInstructionBytes Bytes;
    std::string Reason; // "busy" or "unknown instruction"
};

class TSimChip {
public:
    static constexpr int kNever = 0;

    TSimChip(const TChipDescription& description, TClock& clock);

    // Levels on the part's RESET, SCK and MOSI pins; edges take effect in that order.
    void SetPins(bool reset, bool sck, bool mosi);
    // Level the part drives on MISO: the reply bit while in reset, high while it runs,
    // low while unpowered.
    bool Miso() const;

    // Faults. Unpowered, the part ignores its pins and pulls MISO low.
    void SetPowered(bool powered);
    // Programming enable is answered from this attempt on (counted since construction, 1 = the
    // first); kNever: not at all.
    void AnswerEnableFrom(int attempt);
    // Reads of this address return the stored byte XOR `mask`.
    void FlipOnRead(TSimMemory memory, std::uint32_t address, std::uint8_t mask = 0xFF);
    // Writes of this fuse or lock byte are taken but leave it as it was, as on a part whose cells
    // no longer program.
    void KeepFuse(TFuseKind kind) { Kept[kind] = true; }

    // State, for tests and for presetting contents.
    const TChipDescription& Description() const { return Desc; }
    bool ProgrammingMode() const { return Mode; }
    bool Busy() const { return Time.NowNs() < BusyUntilNs; }
    std::vector<std::uint8_t>& Flash() { return FlashData; }
    std::vector<std::uint8_t>& Eeprom() { return EepromData; }
    std::uint8_t Fuse(TFuseKind kind) const { return Fuses[kind]; }
    const std::vector<TSimInstruction>& Log() const { return InstructionLog; }
    const std::vector<TSimViolation>& Violations() const { return ViolationLog; }

private:
    enum TBusy { bsNone, bsFlash, bsEeprom, bsErase, bsFuse };

    void EnterReset();
    void LeaveReset();
    void RisingEdge();
    void FallingEdge();
    void ByteReceived();
    std::uint8_t ReplyFor(int byteIndex);
    void CountEnableAttempt();
    void InstructionReceived();
    bool AllowedWhileBusy(const TDecoded& d) const;
    void Execute(const TDecoded& d);
    std::uint8_t ReadValue(const TDecoded& d) const;
    // Lock bit 1 programmed (lock mode 2 or 3): flash and EEPROM take no writes, nor the fuses where
    // the part's data sheet locks them too.
    bool WritesLocked() const;
    // Both lock bits programmed (lock mode 3): flash and EEPROM reads answer their address instead.
    bool ReadsLocked() const;
    // Locked in the mode in which the part's data sheet makes the signature unreadable.
    bool SignatureHidden() const;
    // EESAVE is programmed: a chip erase leaves the EEPROM as it is.
    bool EEPROMSaved() const;
    std::uint8_t PolledOrStored(TSimMemory memory, std::uint32_t address) const;
    std::uint32_t FlashByteAddress(const TDecoded& d, bool high) const;
    void StartBusy(TBusy what, std::uint32_t us, std::uint32_t first = 0, std::uint32_t last = 0);
    void Violation(const char* reason);

    TChipDescription Desc;
    TClock& Time;
    std::vector<TPattern> Patterns;

    bool Powered = true;
    bool Reset = true;
    bool Sck = false;
    bool Mosi = false;

    bool Mode = false;
    // Erased, the part waits for a RESET pulse before it takes another instruction.
    bool AwaitingResetPulse = false;
    // A part that resynchronises by RESET ignores SCK after a failed enable until RESET pulses.
    bool Deaf = false;
    int AnswerFrom = 1;
    int EnableAttempts = 0;
    bool EnableAnswered = false;

    int BitsIn = 0;
    int ByteIndex = 0;
    std::uint8_t InShift = 0;
    TInstructionBytes Frame{};
    std::uint8_t OutByte = 0;
    std::uint8_t NextOut = 0;
    int OutPos = 0;
    bool ByteDone = false;

    std::vector<std::uint8_t> FlashData;
    std::vector<std::uint8_t> EepromData;
    std::vector<std::uint8_t> PageBuffer;
    std::uint8_t Fuses[4];
    bool Kept[4] = {};
    std::uint32_t ExtAddress = 0;

    TBusy BusyWhat = bsNone;
    std::uint64_t BusyStartNs = 0;
    std::uint64_t BusyUntilNs = 0;
    std::uint32_t BusyFirst = 0;
    std::uint32_t BusyLast = 0;

    std::map<std::uint32_t, std::uint8_t> Flips[2];
    std::vector<TSimInstruction> InstructionLog;
    std::vector<TSimViolation> ViolationLog;
};
