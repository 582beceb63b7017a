#pragma once
// The firmware of the simulated intelligent programmer: it takes the host's one-letter commands a
// byte at a time, carries them out with serial-programming instructions on the chip behind it and
// queues its answers. How long each byte's work keeps the programmer busy is handed back, so the
// wire side can hold its ready line low meanwhile.
//
// The firmware's own conventions: addresses set by "z" and "A" are byte addresses that "B", "b" and
// "g" advance; "Q" page numbers count pages from the start of the extended-address segment; flash,
// fuse, lock and erase delays from "T" are in units of 5 ms, the EEPROM delay in ms; "f" sends its
// third byte as the fourth of the read instruction.

#include "sim/SimChip.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class TSimFirmware {
public:
    static constexpr std::uint8_t Done = 0x0D;
    static constexpr std::uint8_t Failed = '?';
    // Enable attempts before the target counts as absent, each after a RESET pulse.
    static constexpr int EnableTries = 8;
    static constexpr std::uint32_t EnableRetryMs = 20;

    // `chip` (not owned) hangs on the target connector; nullptr: nothing is connected.
    explicit TSimFirmware(TSimChip* chip);

    // Power-on or reset: the target is released and the identification waits to go out.
    void Restart();
    // One byte from the host; the nanoseconds its work keeps the programmer busy.
    std::uint64_t Receive(std::uint8_t byte);
    // Answers not yet sent to the host, oldest first.
    std::deque<std::uint8_t>& Outgoing() { return Output; }

    // What the programmer reports about itself.
    void SetIdentification(const std::string& id) { Identification = id; }
    void SetFirmware(std::uint16_t version) { Firmware = version; }
    // The next `times` commands of this letter end with `status` instead of 0Dh.
    void FailNext(char letter, std::vector<std::uint8_t> status, int times = 1);
    // In the next answer to this letter, the byte at `offset` (counted from the first answer byte)
    // goes out XORed with `mask`.
    void FlipInAnswer(char letter, std::uint32_t offset, std::uint8_t mask);

    // The letters of the commands begun, in order.
    const std::vector<char>& Commands() const { return CommandLog; }
    void ClearCommands() { CommandLog.clear(); }

    // The parameters the host sent last.
    const std::vector<std::uint8_t>& Timings() const { return Host.Timing; }
    std::uint16_t ResetDelayMs() const { return Host.ResetDelay; }
    bool ProgrammingMode() const { return Host.InProgMode; }

private:
    // One command's bytes as they arrive; Header collects the per-page or per-block header.
    struct TCommand {
        std::uint8_t Letter = 0;
        std::vector<std::uint8_t> Args;
        std::uint32_t Count = 0; // pages or blocks still to come
        std::vector<std::uint8_t> Header;
        std::vector<std::uint8_t> Data;
    };

    std::uint64_t Dispatch();
    std::uint64_t ReceivePage(std::uint8_t byte);
    std::uint64_t ReceiveEepromBlock(std::uint8_t byte);
    std::uint64_t FlashByte(std::uint8_t value);
    std::uint64_t WritePage();
    std::uint64_t EnterProgMode();
    void LeaveProgMode();
    void ReadFlash(std::uint32_t count);
    void ReadEeprom(std::uint32_t count);

    // Ends the command: its answer bytes, then `status` unless a failure was injected for it.
    void Finish(std::vector<std::uint8_t> answer, std::vector<std::uint8_t> status = {Done});
    std::uint8_t Transfer(std::uint8_t out);
    std::uint8_t Instruction(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
    void SetTargetReset(bool high);
    // Busy time of a write, from the host's timings.
    std::uint64_t FlashDelay() const;
    std::uint64_t PageDelay() const;
    std::uint64_t EepromDelay() const;
    std::uint64_t EraseDelay() const;

    // What the host has set; a restart forgets it. Until the host sends its own timings the
    // firmware waits as long as the slowest parts need.
    struct THostState {
        TCommand Current;
        std::vector<std::uint8_t> Timing = {20, 20, 20, 40};
        std::vector<std::uint8_t> Option = {0x15, 0, 4};
        std::uint16_t ResetDelay = 0;
        std::uint8_t Bank = 0;
        std::uint32_t Address = 0;
        bool InProgMode = false;
    };

    TSimChip* Chip;
    THostState Host;
    std::deque<std::uint8_t> Output;
    bool TargetReset = true;

    std::string Identification = "ATHALVEXA";
    std::uint16_t Firmware = 0x0364;
    std::vector<std::uint8_t> Hardware = {2, 1};
    std::map<char, std::deque<std::vector<std::uint8_t>>> Failures;
    std::map<char, std::pair<std::uint32_t, std::uint8_t>> Flips;
    std::vector<char> CommandLog;
};
