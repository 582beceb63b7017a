// The cable driver's memory operations: chip erase, and programming, reading and verifying of
// flash and EEPROM, one serial-programming instruction at a time.

#include "model/Device.h"
#include "model/PartFacts.h"
#include "platform/Clock.h"
#include "programmer/CableDelays.h"
#include "programmer/CableDriver.h"
#include "programmer/CableInstruction.h"
#include "programmer/DriverHost.h"
#include "programmer/SignatureCheck.h"
#include "programmer/UntakenWrite.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr std::uint32_t ReadReportBytes = 512;
// Flash from 128 KB on lies behind the extended address byte.
constexpr std::uint32_t UpperFlashBit = 0x20000;
constexpr std::uint32_t FlashDelayUnitMs = 5;
constexpr std::uint32_t EraseDelayUnitMs = 5;
constexpr int FlashPollsPerDelayUnit = 10;
// Before a flash read while a byte write is under way.
constexpr std::uint16_t ReadDuringWriteDelay = 10;

const TDeviceOptions& KindOptions(const TISPProgrammer& p) {
    const TDeviceOptions* options = p.Device->GetOptions(p.ProgrammerKind());
    if (!options) throw std::logic_error(p.Device->Name + " is not offered to " + p.HardwareName);
    return *options;
}

// The user's override when set, else what the device waits without one; that is never stored in the
// override, so a later device gets its own.
std::uint32_t FlashDelay(const TSmartParallel& p) {
    return p.FlashTimeOverride ? p.FlashTimeOverride : CableBuiltInDelays(*p.Device, KindOptions(p)).Flash;
}
std::uint32_t EEPROMDelay(const TSmartParallel& p) {
    return p.EEPROMTimeOverride ? p.EEPROMTimeOverride : CableBuiltInDelays(*p.Device, KindOptions(p)).EEPROM;
}

// Polling cannot tell a finished write of these values from one under way; on some parts an EEPROM
// byte under way reads other values than a flash byte does.
bool Pollable(const TSmartParallel& p, TPartMemory memory, std::uint8_t value) {
    return p.DeviceHas(dfDataPolling) && !KindOptions(p).NoPollValues.test(value) &&
           !(memory == pmEEPROM && EEPROMReadsWhileBusy(*p.Device, value));
}

// The part's longest write of a byte of `memory`, by its data sheet, in whole milliseconds.
std::uint32_t SheetWriteMs(const TDevice& device, TPartMemory memory) {
    const TSheetWaits& sheet = SheetWaits(device);
    return ((memory == pmFlash ? sheet.FlashUs : sheet.EEPROMUs) + 999) / 1000;
}

// The polls, 1 ms apart, after which a byte cannot be one still under way: the setting's, and never
// fewer than `floorMs`.
std::uint32_t PollsAllowed(const TSmartParallel& p, TPartMemory memory, std::uint32_t floorMs) {
    const std::uint32_t setting = memory == pmFlash ? FlashDelay(p) * FlashPollsPerDelayUnit : EEPROMDelay(p);
    return std::max(setting, floorMs);
}

// The wait after a write that is not polled: the delay in force, and never less than `floorMs`, so that a
// delay set short in Setup cannot send the next byte to a part still busy, which would drop it.
std::uint32_t FixedWaitMs(const TSmartParallel& p, TPartMemory memory, std::uint32_t floorMs) {
    const std::uint32_t delay = memory == pmFlash ? FlashDelay(p) * FlashDelayUnitMs : EEPROMDelay(p);
    return std::max(delay, floorMs);
}

std::uint32_t WholeMs(std::uint64_t ns) {
    return static_cast<std::uint32_t>((ns + 999999) / 1000000);
}

} // namespace

// A part that ends its erase without a RESET pulse stays in programming mode through it, unless it
// was reset or lost power, and the signature read after the erase delay proves it did. One that needs
// the pulse gets it whether or not it still echoes an enable, and starts afresh; that enable would
// start any chip on the clip, so inside a command the chip must still be the one proven before the
// erase goes out.
void THalvex::ChipErase() {
    const bool opened = OpenOperation();
    if (opened) RequireChipToErase(*this, SignatureInMode());
    const bool pulsed = ErasePulsed();
    if (!opened && pulsed && !ChipAnswers(SignatureInMode())) ChipChanged(*this);
    WriteInstruction(*this, 0xAC, 0x80, NoData, NoData);
    Clock().SleepMs(KindOptions(*this).Timings.EraseDelay * EraseDelayUnitMs);
    if (pulsed) EnableAfterEraseResetPulse();
    RequireChipStayed(ccWrite);
    KnownLockMode = 1;
}

bool THalvex::ErasePulsed() const {
    return EraseEndsWithResetPulse(*Device) || !DeviceHas(dfProgEnableEcho);
}

void TISPUpdate::ProgramFlash(THexList& buffer) {
    if (DeviceHas(dfNoFlashWrite)) {
        BeginChecked(ccWrite);
        return;
    }
    BeginMemoryWork(lwWriteMemory);
    SlowChipMs = 0;
    if (DeviceHas(dfFlashPaged)) {
        ProgramFlashPages(buffer);
    } else {
        const std::uint32_t size = FlashSize();
        for (std::uint32_t a = 0; a < size; ++a) {
            DoProgress(static_cast<std::int32_t>(a), static_cast<std::int32_t>(size));
            WriteFlashByte(static_cast<std::uint16_t>(a), buffer.GetValue(a));
        }
    }
    RequireChipStayed(ccWrite);
}

void TISPUpdate::WriteFlashByte(std::uint16_t address, std::uint8_t value) {
    WriteInProgress = true;
    // An erased byte is not written.
    if (value == 0xFF) return;
    const std::uint32_t word = address >> 1;
    WriteInstruction(*this, (address & 1) ? 0x48 : 0x40, High(word), Low(word), value);
    RequireTaken(pmFlash, address, value, Pollable(*this, pmFlash, value));
    WriteInProgress = false;
}

std::uint32_t TISPUpdate::WaitFloorMs(TPartMemory memory) const {
    return std::max(SheetWriteMs(*Device, memory), SlowChipMs);
}

// A byte not polled is read once its write is over, which on a part that cannot read its lock bits is
// what finds lock mode 2, and on any part a byte the chip dropped.
void TISPUpdate::RequireTaken(TPartMemory memory, std::uint32_t address, std::uint8_t value, bool polled) {
    const std::uint64_t sentNs = Clock().NowNs();
    bool taken = false;
    if (polled) {
        taken = PolledBack(memory, address, value);
    } else {
        Clock().SleepMs(FixedWaitMs(*this, memory, WaitFloorMs(memory)));
        // Over by now: the read needs no delay for a write under way.
        WriteInProgress = false;
        taken = ReadMemoryByte(memory, address) == value;
    }
    if (!taken) RequireTakenLate(memory, address, value, sentNs);
}

bool TISPUpdate::PolledBack(TPartMemory memory, std::uint32_t address, std::uint8_t value) {
    const std::uint32_t polls = PollsAllowed(*this, memory, WaitFloorMs(memory));
    for (std::uint32_t n = 0; n < polls; ++n) {
        Clock().SleepMs(1);
        if (ReadMemoryByte(memory, address) == value) return true;
    }
    return false;
}

std::uint8_t TISPUpdate::ReadMemoryByte(TPartMemory memory, std::uint32_t address) {
    return memory == pmFlash ? ReadFlashByte(address) : ReadEEPROMByte(static_cast<std::uint16_t>(address));
}

// A chip still busy answers no signature: before it is called gone, it has the part's longest write
// once more. Then the byte is read, and compared only once the chip has answered after it, so that a
// chip lost in between is not taken for one that refused the byte. A chip slower than its sheet has
// taken it by now, and the rest of the write waits as long as this byte took.
void TISPUpdate::RequireTakenLate(TPartMemory memory, std::uint32_t address, std::uint8_t value,
                                  std::uint64_t sentNs) {
    WriteInProgress = false;
    if (!ChipAnswers(SignatureInMode())) {
        Clock().SleepMs(SheetWriteMs(*Device, memory));
        if (!ChipAnswers(SignatureInMode())) ChipStoppedAnswering(*this, ccWrite);
    }
    const std::uint8_t read = ReadMemoryByte(memory, address);
    const std::uint32_t tookMs = WholeMs(Clock().NowNs() - sentNs);
    if (!ChipAnswers(SignatureInMode())) ChipStoppedAnswering(*this, ccWrite);
    if (read != value) throw UntakenWrite(memory, address, DeviceHas(dfReadLockBits), HardwareName);
    SlowChipMs = std::max(SlowChipMs, tookMs);
}

std::uint8_t TISPUpdate::ReadFlashByte(std::uint32_t address) {
    if (!DeviceHas(dfFlashPaged) && WriteInProgress) PollDelay(ReadDuringWriteDelay);
    const std::uint32_t word = address >> 1;
    return Instruction(*this, (address & 1) ? 0x28 : 0x20, High(word), Low(word), ReplyClock);
}

// Only the pages that hold data are written; a remainder beyond the last whole page never is.
void TISPUpdate::ProgramFlashPages(THexList& buffer) {
    const bool extended = DeviceHas(dfExtendedAddress);
    if (extended) LoadExtendedAddress(0);
    const std::uint32_t pageSize = static_cast<std::uint32_t>(Device->FlashPageSize);
    const std::uint32_t pages = FlashSize() / pageSize;
    auto holdsData = [&](std::uint32_t page) {
        const std::uint8_t* data = buffer.DataPtr(page * pageSize, pageSize);
        return std::any_of(data, data + pageSize, [](std::uint8_t b) { return b != 0xFF; });
    };
    std::int32_t count = 0;
    for (std::uint32_t p = 0; p < pages; ++p)
        if (holdsData(p)) ++count;
    DoProgress(0, count);
    std::int32_t written = 0;
    for (std::uint32_t p = 0; p < pages; ++p) {
        if (!holdsData(p)) continue;
        const std::uint32_t address = p * pageSize;
        if (extended && (address & UpperFlashBit)) LoadExtendedAddress(1);
        WriteFlashPage(buffer, address);
        DoProgress(written++, count);
    }
}

// Page writes are not polled: the page delay is waited in full, and never less than the part's page
// write.
void TISPUpdate::WriteFlashPage(THexList& buffer, std::uint32_t address) {
    const std::uint32_t pageSize = static_cast<std::uint32_t>(Device->FlashPageSize);
    const std::uint32_t inPageWords = (pageSize - 1) / 2;
    const std::uint8_t* data = buffer.DataPtr(address, pageSize);
    for (std::uint32_t i = 0; i < pageSize; ++i)
        Instruction(*this, (i & 1) ? 0x48 : 0x40, NoData, Low((i >> 1) & inPageWords), data[i]);
    const std::uint32_t word = address >> 1;
    WriteInstruction(*this, 0x4C, High(word), Low(word & ~inPageWords), NoData);
    Clock().SleepMs(FixedWaitMs(*this, pmFlash, WaitFloorMs(pmFlash)));
}

void TISPUpdate::LoadExtendedAddress(std::uint8_t n) {
    Instruction(*this, 0x4D, NoData, n, NoData);
}

void TISPUpdate::ReadFlash(THexList& buffer) {
    ReadProven(buffer, &TISPUpdate::ReadFlashInto);
}

// A read fills a copy; the buffer takes it only once the chip is known to have stayed.
void TISPUpdate::ReadProven(THexList& buffer, TReadInto readInto) {
    BeginMemoryWork(lwReadMemory);
    THexList read = buffer;
    (this->*readInto)(read);
    RequireChipStayed(ccRead);
    buffer = std::move(read);
}

// Nothing is marked before the chip is known to have stayed: a chip that went away is reported as
// such, not as a count of differences.
std::uint32_t TISPUpdate::VerifyProven(THexList& buffer, std::uint32_t size, TReadInto readInto) {
    BeginMemoryWork(lwReadMemory);
    THexList read;
    read.SetSize(buffer.Size());
    (this->*readInto)(read);
    RequireChipStayed(ccRead);
    return CompareRead(read, buffer, size);
}

void TISPUpdate::ReadFlashInto(THexList& target) {
    const std::uint32_t size = FlashSize();
    const auto reports = static_cast<std::int32_t>(size / ReadReportBytes);
    DoProgress(0, reports);
    const bool extended = DeviceHas(dfExtendedAddress);
    if (extended) LoadExtendedAddress(0);
    std::uint32_t counted = 0;
    for (std::uint32_t a = 0; a < size; ++a) {
        if (++counted == ReadReportBytes) {
            DoProgress(static_cast<std::int32_t>(a / ReadReportBytes), reports);
            counted = 0;
        }
        if (extended && (a & UpperFlashBit)) LoadExtendedAddress(1);
        target.SetValue(a, ReadFlashByte(a));
        target.SetStatus(a, ps_read);
    }
}

void TISPUpdate::VerifyFlash(THexList& buffer, bool) {
    const std::uint32_t errors = VerifyProven(buffer, FlashSize(), &TISPUpdate::ReadFlashInto);
    if (errors)
        throw EISPException("Flash Failed Verify - " + std::to_string(errors) +
                                " errors found : Check Setup button for options",
                            HardwareName, "");
}

std::uint32_t TISPUpdate::CompareRead(const THexList& read, THexList& buffer, std::uint32_t size) {
    std::uint32_t errors = 0;
    for (std::uint32_t a = 0; a < size; ++a) {
        const std::uint8_t got = read.GetValue(a);
        const std::uint8_t expected = buffer.GetValue(a);
        if (got == expected) {
            buffer.SetStatus(a, ps_verified);
            continue;
        }
        buffer.SetStatus(a, ps_failed);
        if (errors++ == 0) {
            // A full status log must not stop the verification.
            try {
                DriverHost().AddLogLine(MismatchLine(a, got, expected));
            } catch (const std::exception&) {
                DriverHost().ClearLog();
            }
        }
    }
    return errors;
}

void TISPUpdate::ProgramEEPROM(THexList& buffer) {
    BeginMemoryWork(lwWriteMemory);
    SlowChipMs = 0;
    const std::uint32_t size = EEPROMSize();
    DoProgress(0, static_cast<std::int32_t>(size));
    for (std::uint32_t a = 0; a < size; ++a) {
        DoProgress(static_cast<std::int32_t>(a), static_cast<std::int32_t>(size));
        const std::uint8_t v = buffer.GetValue(a);
        if (SkipBlankEEPROM && v == 0xFF) continue;
        WriteEEPROMByte(static_cast<std::uint16_t>(a), v);
    }
    RequireChipStayed(ccWrite);
}

void TISPUpdate::WriteEEPROMByte(std::uint16_t address, std::uint8_t value) {
    WriteInProgress = true;
    if (value == 0xFF && ReadEEPROMByte(address) == 0xFF) return;
    WriteInstruction(*this, 0xC0, High(address), Low(address), value);
    // On most parts a byte under way reads FFh, so polling cannot see a write of FFh end.
    RequireTaken(pmEEPROM, address, value, value != 0xFF && Pollable(*this, pmEEPROM, value));
    WriteInProgress = false;
}

std::uint8_t TISPUpdate::ReadEEPROMByte(std::uint16_t address) {
    return Instruction(*this, 0xA0, High(address), Low(address), ReplyClock);
}

void TISPUpdate::ReadEEPROM(THexList& buffer) {
    ReadProven(buffer, &TISPUpdate::ReadEEPROMInto);
}

void TISPUpdate::ReadEEPROMInto(THexList& target) {
    const std::uint32_t size = EEPROMSize();
    for (std::uint32_t a = 0; a < size; ++a) {
        DoProgress(static_cast<std::int32_t>(a), static_cast<std::int32_t>(size));
        target.SetValue(a, ReadEEPROMByte(static_cast<std::uint16_t>(a)));
        target.SetStatus(a, ps_read);
    }
}

// FFh bytes are compared like any other, also when blank bytes are skipped in programming.
void TISPUpdate::VerifyEEPROM(THexList& buffer, bool) {
    const std::uint32_t size = EEPROMSize();
    DoProgress(0, static_cast<std::int32_t>(size));
    const std::uint32_t errors = VerifyProven(buffer, size, &TISPUpdate::ReadEEPROMInto);
    if (errors)
        throw EISPException("EEPROM Failed Verify- " + std::to_string(errors) +
                                " errors found  : Check Setup button for options",
                            HardwareName, "");
}
