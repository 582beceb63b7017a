#pragma once
// The cable driver. TISPUpdate is the instruction layer (programming enable, memories, signature,
// calibration, fuses and lock bits, the port opening and reset sequence); THalvex adds the cable:
// its pins and detection, the serial-clock timing and the bit transfer every byte goes through.

#include "model/PartFacts.h"
#include "programmer/LockGuard.h"
#include "programmer/MicrosecondTimer.h"
#include "programmer/ParallelPortDriver.h"
#include "programmer/SignatureCheck.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TISPUpdate : public TSmartParallel {
public:
    // Settings, port and pins; the target is reset with ResetDelay between the steps.
    bool Open() override;
    void Close() override;
    // Releases the target to run: enables and RESET high.
    void RunTarget() override;
    // Programming enable, with the echo check on parts that answer it.
    void BeginOperation() override;

    void ProgramFlash(THexList& buffer) override;
    void ReadFlash(THexList& buffer) override;
    void VerifyFlash(THexList& buffer, bool flag) override;
    void ProgramEEPROM(THexList& buffer) override;
    void ReadEEPROM(THexList& buffer) override;
    void VerifyEEPROM(THexList& buffer, bool flag) override;

    // Signature as six upper-case hex digits.
    void ReadSignature(std::string& signature) override;
    std::uint8_t ReadCalibrationByte() override;
    // `count` calibration bytes as hex pairs, byte 0 first.
    void ReadCalibrationBytes(int count, std::string& text) override;
    // Each write is read back and compared: the extended and high fuse over the bits the read layout
    // defines, the low fuse and the lock bits letter by letter over the letters both layouts name (a
    // byte the part cannot read, or whose layouts share no letter, is not compared).
    void ProgramFuses(std::uint8_t value, bool extended) override;
    void ProgramHighFuses(std::uint8_t value) override;
    void ProgramLockBits(std::uint8_t value) override;
    std::uint8_t ReadFuses(bool extended) override;
    std::uint8_t ReadHighFuses() override;
    std::uint8_t ReadLockBits() override;
    // Empty: the cable has no firmware of its own.
    void GetFirmwareName(std::string& name) override;

    std::int32_t EnablePin1 = 0;
    std::int32_t EnablePin2 = 0;
    std::int32_t ExtraPin = 0;
    // A flash or EEPROM byte write has started and not completed.
    bool WriteInProgress = false;

protected:
    // One programming enable; whether the part echoed it, as a part already in programming mode does.
    bool EnableEchoed();
    // A positive RESET pulse of half a second and half a second low, then the enable: the tries for its
    // echo on parts that give one.
    void EnableAfterResetPulse();
    // The restart that ends an erase on the parts that need one: a RESET pulse as short as the data
    // sheets allow and their 20 ms, then the enable.
    void EnableAfterEraseResetPulse();
    // RESET high for `highMs`, then low for `lowMs`, then the enable and its tries.
    void EnableAfterResetPulse(std::uint32_t highMs, std::uint32_t lowMs);
    // The selected part echoes the programming enable.
    bool EchoesEnable() const;
    // The opening of an operation: a programming enable, unless an earlier operation of the command
    // proved the chip in programming mode. The part stays in it while RESET is held low, and a chip
    // put on since then is not in it: it answers nothing, so the check that closes the operation
    // fails. True where the enable went out and the chip is to be checked.
    bool OpenOperation();
    // The opening, then the check that the selected chip is on the cable, which rides on the enable.
    void BeginChecked(TChipCommand command);
    // The same before a read, verify or write of flash or EEPROM, then the lock bits' say on it. A
    // later write looks first that the chip is still there, so a chip lost since is never written.
    void BeginMemoryWork(TLockedWork work);
    // The check after the enable: the selected chip answers its signature, or, on a part that hides
    // it in lock mode 3, the locked answer twice alike, which tells the lock mode.
    void RequireSelectedOrLocked(std::string signature, TChipCommand command);
    // Whether the chip still answers as the one the command works on: its signature, or, known to
    // be in lock mode 3 on a part that hides it there, the locked answer twice alike.
    bool ChipAnswers(std::string signature);
    // On a part that hides its signature in lock mode 3, `signature` and the one read after it are
    // both the locked answer; `signature` becomes the second.
    bool LockedAnswerTwice(std::string& signature);
    // The three signature bytes as six hex digits, read as the chip is now: no enable goes first, so
    // a chip that left programming mode answers none.
    virtual std::string SignatureInMode();
    // The check after an operation's last instruction: the chip stayed in programming mode all along.
    void RequireChipStayed(TChipCommand command);
    // The chip is known to have stayed: the next operation of the command may build on it.
    void ChipStayed() { ChipProven = InCommand; }
    // Where the part reads its lock bits, refuses `work` when they forbid it: read once a command,
    // and believed only when the chip still answers its signature right after.
    void RequireUnlockedFor(TLockedWork work);
    // Proves the byte just written at `address` before the next goes out: polled where `polled`, else
    // read once after the longest its write can take; one that does not read back gets a second look.
    void RequireTaken(TPartMemory memory, std::uint32_t address, std::uint8_t value, bool polled);
    // Polls the byte just written at `address` until it reads back as `value`; false when the longest
    // its write can take has passed, and the setting's polls with it, without.
    bool PolledBack(TPartMemory memory, std::uint32_t address, std::uint8_t value);
    // The second look at a byte that did not read back, sent at `sentNs`: returns where a chip slower
    // than its sheet has taken `value` after all; raises where it did not take it, or stopped answering.
    void RequireTakenLate(TPartMemory memory, std::uint32_t address, std::uint8_t value,
                          std::uint64_t sentNs);
    // The least any wait of the write under way lasts: the part's longest write of `memory`, or longer
    // where a byte of the write showed the chip slower than its sheet.
    std::uint32_t WaitFloorMs(TPartMemory memory) const;
    // One byte of `memory`.
    std::uint8_t ReadMemoryByte(TPartMemory memory, std::uint32_t address);

    std::uint8_t ReadFlashByte(std::uint32_t address);
    void WriteFlashByte(std::uint16_t address, std::uint8_t value);
    void ProgramFlashPages(THexList& buffer);
    // Loads the page starting at byte `address` of `buffer` and writes it there.
    void WriteFlashPage(THexList& buffer, std::uint32_t address);
    void LoadExtendedAddress(std::uint8_t n);
    // The whole flash into `target` as read (ps_read), with ReadFlash's progress reports.
    void ReadFlashInto(THexList& target);
    // The whole EEPROM into `target` as read, reporting each address.
    void ReadEEPROMInto(THexList& target);
    using TReadInto = void (TISPUpdate::*)(THexList& target);
    // A read through `readInto`, taken into `buffer` once the chip is known to have stayed.
    void ReadProven(THexList& buffer, TReadInto readInto);
    // A verify through `readInto` of the first `size` bytes; the number of mismatches.
    std::uint32_t VerifyProven(THexList& buffer, std::uint32_t size, TReadInto readInto);
    // Compares the first `size` bytes read with `buffer`, marks each address verified or failed, logs
    // the first mismatch and returns the number of mismatches.
    std::uint32_t CompareRead(const THexList& read, THexList& buffer, std::uint32_t size);
    std::uint8_t ReadEEPROMByte(std::uint16_t address);
    void WriteEEPROMByte(std::uint16_t address, std::uint8_t value);
    // Waits `n` delay units (microseconds on every usual timer).
    void PollDelay(std::uint16_t n);

    // One instruction from a template, "??" carrying `value`; then the fuse write delay.
    void SendCommandTemplate(const std::string& tpl, std::uint8_t value);
    // One instruction from a template; the reply at the "??" position.
    std::uint8_t ReadCommandTemplate(const std::string& tpl);
    // A fuse or lock read as an operation of its own, checked before and after.
    std::uint8_t ReadChecked(const TFuseOptions& fuse);
    // The wait after a fuse or lock-bit write: the options' flash delay in plain milliseconds.
    void FuseWriteDelay();

    // Whether a byte read back after its write counts as the value written.
    using TReadBackCheck = bool (*)(const TFuseOptions& fuse, std::uint8_t written, std::uint8_t read);
    // The byte read back after its write; while `same` fails, read again after the write delay, at
    // most twice more. The write itself is never repeated.
    std::uint8_t ReadBack(const TFuseOptions& fuse, std::uint8_t written, TReadBackCheck same);
    // The check after a fuse or lock write, the signature read again like the byte itself while the
    // part may still be busy.
    void RequireChipAfterFuseWrite();
    // The same after a lock write that hides the signature: the part's own signature means that the
    // lock did not take.
    void RequireLockedChip();
    // Lock bits only go from 1 to 0: a write that would clear one of a known lock mode is refused.
    void RequireLockWritable(const TFuseOptions& lock, std::uint8_t value);
    // Reads the byte back, logs "bt=... fs=..." and raises EVerifyError `failure` when `same` fails.
    void VerifyFuse(const TFuseOptions& fuse, std::uint8_t value, TReadBackCheck same, const char* failure);

    // The longest a byte of the write under way took, in ms, where the chip took it only at a second
    // look: a chip slower than its sheet. 0 at the start of every write.
    std::uint32_t SlowChipMs = 0;

    // The delay component, fixed from the processor clock when first needed and at every open.
    const TKelvoTimer& DelayTimer();
    std::optional<TKelvoTimer> Timer;
};

class THalvex : public TISPUpdate {
public:
    // Opens the port, assigns the cable's pins, detects the cable and leaves the target in reset.
    bool Open() override;
    // One byte out on MOSI, most significant bit first; the byte sampled on MISO.
    std::uint8_t TransferByte(std::uint8_t value, bool flag) override;
    void ChipErase() override;
    // The setup dialog; Cancel raises EAbort "Cancelled", Ok stores the entries and reopens.
    void ShowOptions() override;

    std::int32_t SCKFrequency = 0; // Hz, names the speed setting
    std::int64_t BitDelayCount = 0;
    std::int32_t SenseIn1 = 0;
    std::int32_t SenseOut1 = 0;
    std::int32_t SenseIn2 = 0;
    std::int32_t SenseOut2 = 0;

private:
    // The two waits of every bit, for the timer and the count they were worked out from.
    struct TBitWaits {
        std::int64_t Count;
        TTimerDelay Low;                 // SCK low, before the rising edge
        std::optional<TTimerDelay> High; // SCK high, with a count above 0 only
    };
    // The bit waits of the timer and BitDelayCount as they are now: worked out once per open, not
    // per bit, and again only if the count has changed since.
    const TBitWaits& BitWaits();

    bool LoopBackFollows(std::int32_t out, std::int32_t in);
    // The part ends a chip erase only through a RESET pulse and a new enable.
    bool ErasePulsed() const;

    std::optional<TBitWaits> Waits;
};

// The registry's factory of the cable driver.
std::unique_ptr<TISPProgrammer> CreateHalvexProgrammer();
// Registers the cable as hardware "HALVEX", kind 02h.
void RegisterHalvexHardware();
