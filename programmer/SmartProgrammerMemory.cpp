// The intelligent programmer's memory operations: chip erase, and programming, reading and
// verifying of flash and EEPROM in blocks and pages.

#include "model/Device.h"
#include "platform/Clock.h"
#include "programmer/DriverHost.h"
#include "programmer/ParallelPortDriver.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t FlashBlock = 64;
constexpr std::uint32_t ReadBlock = 0x2000;
constexpr std::uint32_t EEPROMReadBlock = 64;
constexpr std::uint32_t UnpagedEEPROMBlock = 16;
// Flash from 128 KB on lies behind the extended address byte.
constexpr std::uint32_t UpperFlash = 0x20000;
constexpr std::uint32_t EraseWaitMs = 20;
constexpr int LoggedFlashMismatches = 1000;

// `length` bytes of the buffer from `address` hold something other than FFh.
bool HoldsData(const THexList& buffer, std::uint32_t address, std::uint32_t length) {
    for (std::uint32_t a = address; a < address + length; ++a)
        if (buffer.GetValue(a) != 0xFF) return true;
    return false;
}

std::span<std::uint8_t> Whole(THexList& buffer) {
    return {buffer.DataPtr(0, buffer.Size()), buffer.Size()};
}

} // namespace

void TSmartParallel::ChipErase() {
    // A programmer that does not answer the start may still take the erase; a chip of another
    // kind must not get it.
    std::optional<std::string> signature;
    try {
        signature = StartTarget();
    } catch (const std::exception&) {
    }
    if (signature) CheckSignature(*signature);
    SendParameters(true);
    SetAddress(0);
    SendCommand('E');
    Clock().SleepMs(EraseWaitMs);
    ReadCommandStatus();
    SendParameters(false);
    // The older parts end an erase only through a RESET pulse: the next operation enters programming
    // mode afresh, which gives it.
    InProgMode = false;
}

void TSmartParallel::ProgramFlash(THexList& buffer) {
    if (DeviceHas(dfFlashPaged) && Device->FlashPageSize <= 0)
        throw EISPException("The device has no flash page size", HardwareName, "");
    BeginOperation();
    if (DeviceHas(dfFlashPaged)) {
        ProgramFlashPages(buffer);
        return;
    }
    const std::int64_t last = buffer.LastUsedAddress();
    if (last < 0) return;
    SetAddress(0);
    std::uint32_t sent = 0;
    for (std::uint32_t address = 0; address <= last; address += FlashBlock) {
        if (!HoldsData(buffer, address, FlashBlock)) continue;
        // The programmer's address runs on with the blocks; only a skip needs a new one.
        if (sent != address) SetAddress(address);
        SendCommand('B');
        for (std::uint32_t i = 0; i < FlashBlock; ++i)
            WriteByte(buffer.GetValue(address + i));
        DoProgress(static_cast<std::int32_t>(address + FlashBlock), static_cast<std::int32_t>(FlashSize()));
        if (!WaitReady()) TimedOut();
        ReadCommandStatus();
        sent = address + FlashBlock;
    }
}

void TSmartParallel::ProgramFlashPages(THexList& buffer) {
    const bool extended = DeviceHas(dfExtendedAddress);
    if (extended) LoadExtendedAddress(0);
    const std::uint32_t pageSize = static_cast<std::uint32_t>(Device->FlashPageSize);
    const std::uint32_t pages = FlashSize() / pageSize;
    if (FlashSize() <= UpperFlash) {
        WritePagePass(buffer, 0, pages, 0, 0);
        return;
    }
    const std::uint32_t half = pages / 2;
    WritePagePass(buffer, 0, half, 0, 0);
    if (extended && half * pageSize == UpperFlash) LoadExtendedAddress(1);
    WritePagePass(buffer, UpperFlash, pages - half, static_cast<std::int32_t>(half),
                  static_cast<std::int32_t>(pages));
}

void TSmartParallel::WritePagePass(THexList& buffer, std::uint32_t base, std::uint32_t pages,
                                   std::int32_t counted, std::int32_t maximum) {
    const std::uint32_t pageSize = static_cast<std::uint32_t>(Device->FlashPageSize);
    const auto holds = [&](std::uint32_t p) { return HoldsData(buffer, base + p * pageSize, pageSize); };
    std::uint32_t used = 0;
    for (std::uint32_t p = 0; p < pages; ++p)
        if (holds(p)) ++used;
    if (maximum == 0) maximum = static_cast<std::int32_t>(used);
    DoProgress(counted, maximum);
    if (used == 0) return;
    SendCommand('Q');
    WriteByte(Low(used));
    WriteByte(High(used));
    for (std::uint32_t p = 0; p < pages; ++p) {
        if (holds(p)) {
            WriteByte(Low(pageSize));
            WriteByte(High(p));
            WriteByte(Low(p));
            const std::uint32_t start = base + p * pageSize;
            for (std::uint32_t i = 0; i < pageSize; ++i)
                WriteByte(buffer.GetValue(start + i));
        }
        DoProgress(++counted, maximum);
    }
    ReadCommandStatus();
}

void TSmartParallel::ReadFlashBlocks(const std::function<void(std::uint32_t, std::uint16_t)>& block) {
    BeginOperation();
    const bool extended = DeviceHas(dfExtendedAddress);
    SetAddress(0);
    if (extended) LoadExtendedAddress(0);
    const std::uint32_t size = FlashSize();
    DoProgress(0, static_cast<std::int32_t>(size));
    for (std::uint32_t address = 0; address < size; address += ReadBlock) {
        if (extended && address == UpperFlash) LoadExtendedAddress(1);
        DoProgress(static_cast<std::int32_t>(address), static_cast<std::int32_t>(size));
        block(address, static_cast<std::uint16_t>(std::min(ReadBlock, size - address)));
    }
}

void TSmartParallel::ReadFlash(THexList& buffer) {
    ReadFlashBlocks([&](std::uint32_t address, std::uint16_t count) {
        CommandBlock(Whole(buffer), 'b', address, count);
        DriverHost().ProcessMessages();
    });
    for (std::uint32_t a = 0; a < FlashSize(); ++a)
        buffer.SetStatus(a, ps_read);
}

void TSmartParallel::VerifyFlash(THexList& buffer, bool) {
    std::vector<std::uint8_t> read(ReadBlock);
    int mismatches = 0;
    ReadFlashBlocks([&](std::uint32_t address, std::uint16_t count) {
        CommandBlock(read, 'b', 0, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t a = address + i;
            const std::uint8_t expected = buffer.GetValue(a);
            if (read[i] == expected) {
                buffer.SetStatus(a, ps_verified);
                continue;
            }
            buffer.SetStatus(a, ps_failed);
            if (mismatches++ < LoggedFlashMismatches)
                DriverHost().AddLogLine(MismatchLine(a, read[i], expected));
        }
    });
    if (mismatches) throw EVerifyError("Flash: Verification Failed");
}

void TSmartParallel::ProgramEEPROM(THexList& buffer) {
    const std::uint32_t block = DeviceHas(dfEEPROMPaged)
                                    ? static_cast<std::uint32_t>(std::max(Device->EEPROMPageSize, 0))
                                    : UnpagedEEPROMBlock;
    if (block == 0) throw EISPException("The device has no EEPROM page size", HardwareName, "");
    const std::uint32_t size = EEPROMSize();
    const auto wanted = [&](std::uint32_t a) { return !PartialWrite || HoldsData(buffer, a, block); };
    std::uint32_t count = size / block;
    if (PartialWrite) {
        count = 0;
        for (std::uint32_t a = 0; a < size; a += block)
            if (wanted(a)) ++count;
        if (count == 0) throw EISPException("EEPROM buffer is empty", HardwareName, "");
    }
    BeginOperation();
    SetAddress(0);
    DoProgress(0, static_cast<std::int32_t>(size));
    SendCommand('G');
    WriteByte(High(count));
    WriteByte(Low(count));
    for (std::uint32_t a = 0; a < size; a += block) {
        if (wanted(a)) {
            WriteByte(High(a));
            WriteByte(Low(a));
            WriteByte(Low(block));
            for (std::uint32_t i = 0; i < block; ++i)
                WriteByte(buffer.GetValue(a + i));
        }
        DoProgress(static_cast<std::int32_t>(a), static_cast<std::int32_t>(size));
    }
    ReadCommandStatus();
}

void TSmartParallel::ReadEEPROM(THexList& buffer) {
    BeginOperation();
    const std::uint32_t size = EEPROMSize();
    DoProgress(0, static_cast<std::int32_t>(size));
    SetAddress(0);
    for (std::uint32_t address = 0; address < size; address += EEPROMReadBlock) {
        CheckBlockFits(buffer.Size(), address, EEPROMReadBlock);
        DoProgress(static_cast<std::int32_t>(address), static_cast<std::int32_t>(size));
        SendCommand('g');
        for (std::uint32_t i = 0; i < EEPROMReadBlock; ++i) {
            buffer.SetValue(address + i, ReadByte());
            DriverHost().ProcessMessages();
            buffer.SetStatus(address + i, ps_read);
        }
        ReadCommandStatus();
    }
}

void TSmartParallel::VerifyEEPROM(THexList& buffer, bool) {
    BeginOperation();
    const std::uint32_t size = EEPROMSize();
    SetAddress(0);
    DoProgress(0, static_cast<std::int32_t>(size));
    bool differed = false;
    for (std::uint32_t address = 0; address < size; address += EEPROMReadBlock) {
        CheckBlockFits(buffer.Size(), address, EEPROMReadBlock);
        DoProgress(static_cast<std::int32_t>(address), static_cast<std::int32_t>(size));
        SendCommand('g');
        for (std::uint32_t a = address; a < address + EEPROMReadBlock; ++a) {
            const std::uint8_t read = ReadByte();
            const std::uint8_t expected = buffer.GetValue(a);
            // Skipped bytes were never written, so they are not compared.
            if (PartialWrite && expected == 0xFF) continue;
            if (read == expected) {
                buffer.SetStatus(a, ps_verified);
                continue;
            }
            buffer.SetStatus(a, ps_failed);
            DriverHost().AddLogLine(MismatchLine(a, read, expected));
            differed = true;
        }
        ReadCommandStatus();
    }
    if (differed) throw EVerifyError("EEPROM: Verification Failed");
}
