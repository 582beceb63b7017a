#pragma once
// The cable driver against the simulated cable and chip on a virtual clock, with a fake window
// host and a port that records every pin write; and the same driver opened for memory operations.

#include "FakeHost.h"
#include "TracePort.h"
#include "VirtualClockScope.h"

#include "model/CommandTemplate.h"
#include "model/Device.h"
#include "model/HexConversions.h"
#include "model/MemoryImage.h"
#include "model/SettingsStore.h"
#include "platform/SimPort.h"
#include "programmer/CableDriver.h"
#include "programmer/HardwareRegistry.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Every instruction the chip refused, with its reason, one a line; empty where it took each.
inline std::string Violations(const TSimChip& chip) {
    std::string text;
    for (const TSimViolation& v : chip.Violations())
        text += v.Reason + " " + IntToHex(v.Bytes[0], 2) + IntToHex(v.Bytes[1], 2) + IntToHex(v.Bytes[2], 2) +
                IntToHex(v.Bytes[3], 2) + "\n";
    return text;
}

class TCableRig {
public:
    static constexpr ProgrammerKind CableKind = 0x02;

    explicit TCableRig(const char* deviceName, std::uint32_t cpuMHz = 1000)
        : TCableRig(*FindChipDescription(deviceName), cpuMHz) {}
    // The device of the description's name on a chip made from it.
    explicit TCableRig(const TChipDescription& description, std::uint32_t cpuMHz = 1000)
        : ClockScope(cpuMHz), Chip(description, ClockScope.Virtual), Cable(&Chip), Trace(Sim) {
        // The shared driver variables as at program start.
        LinkState = 0;
        SpeedIndex = 0;
        ResetDelay = 0;
        PartialWrite = false;
        CreateDeviceList();
        Device = DeviceList->FindByName(description.Name, CableKind);
        Sim.Attach(&Cable);
        LptDriver = &Trace;
        SetDriverHost(&Host);
        FreeHardwareList();
        RegisterHalvexHardware();
        Driver = MakeDriver();
    }
    ~TCableRig() {
        Driver.reset();
        FreeHardwareList();
        SetDriverHost(nullptr);
        LptDriver = nullptr;
    }
    TCableRig(const TCableRig&) = delete;
    TCableRig& operator=(const TCableRig&) = delete;

    // A driver bound as the main window binds one: name, store, device (settings not loaded yet).
    std::unique_ptr<THalvex> MakeDriver() {
        std::unique_ptr<TISPProgrammer> made = CreateHardware(IndexOfHardware("HALVEX"));
        std::unique_ptr<THalvex> driver(static_cast<THalvex*>(made.release()));
        driver->SetSettings(&Settings);
        driver->SetDevice(Device);
        return driver;
    }

    static const TDevice* FindDevice(std::string_view name) {
        CreateDeviceList();
        const TDevice* device = DeviceList->FindByName(name, CableKind);
        EXPECT_NE(device, nullptr) << name;
        return device;
    }
    // The device the driver is bound to now.
    const TDevice& Dev() const { return *Driver->Device; }

    // A buffer of the device's flash or EEPROM size, erased.
    THexList FlashBuffer() const { return Sized(static_cast<std::uint32_t>(Dev().FlashSize)); }
    THexList EEPROMBuffer() const { return Sized(static_cast<std::uint32_t>(Dev().EEPROMSize)); }
    static THexList Sized(std::uint32_t size) {
        THexList b;
        b.SetSize(size);
        return b;
    }

    std::uint64_t Now() { return ClockScope.Virtual.NowNs(); }
    // The instructions received from `from` on (an index into the chip's log).
    std::vector<TSimInstruction> LogFrom(std::size_t from) const {
        return {Chip.Log().begin() + static_cast<std::ptrdiff_t>(from), Chip.Log().end()};
    }
    static bool IsEnable(const TInstructionBytes& b) { return b[0] == 0xAC && b[1] == 0x53; }
    // The instructions of an operation from `from` on, without the checks around them: the enable
    // and the signature read that open every operation, the lock read that follows them where the
    // part reads its lock bits and the operation is one they may forbid, and the signature read,
    // with no enable of its own, that closes it.
    std::vector<TSimInstruction> OperationLogFrom(std::size_t from) const {
        std::vector<TSimInstruction> log = LogFrom(from);
        EXPECT_GE(log.size(), 7u);
        if (log.size() < 7) return log;
        ExpectSignatureCheck(log, 0);
        const std::size_t end = log.size();
        ExpectSignatureRead(log, end - 3);
        const std::size_t first = end > 8 && IsLockRead(log[4].Bytes) ? 5 : 4;
        return {log.begin() + static_cast<std::ptrdiff_t>(first),
                log.begin() + static_cast<std::ptrdiff_t>(end - 3)};
    }
    // The device's lock read, on a part that reads its lock bits.
    bool IsLockRead(const TInstructionBytes& b) const {
        const TDeviceOptions* options = Dev().GetOptions(CableKind);
        if (!options || !options->LockBits || !Dev().HasFeature(CableKind, dfReadLockBits)) return false;
        const TInstruction lock = TemplateBytes(options->LockBits->ReadTemplate, 0xFF);
        return std::equal(lock.begin(), lock.begin() + 3, b.begin());
    }
    // An enable, then the three signature reads.
    static void ExpectSignatureCheck(const std::vector<TSimInstruction>& log, std::size_t at) {
        EXPECT_TRUE(IsEnable(log[at].Bytes)) << at;
        ExpectSignatureRead(log, at + 1);
    }
    static void ExpectSignatureRead(const std::vector<TSimInstruction>& log, std::size_t at) {
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(log[at + i].Bytes[0], 0x30) << at + i;
            EXPECT_EQ(log[at + i].Bytes[2], i) << at + i;
        }
    }
    // Programming-enable instructions the chip has received.
    int EnablesReceived() const {
        int n = 0;
        for (const TSimInstruction& i : Chip.Log())
            if (IsEnable(i.Bytes)) ++n;
        return n;
    }

    TVirtualClockScope ClockScope;
    TSimChip Chip;
    TSimCable Cable;
    TSimPort Sim;
    TTracePort Trace;
    TFakeHost Host;
    TISPSettings Settings;
    const TDevice* Device = nullptr;
    std::unique_ptr<THalvex> Driver;
};

// The driver opened straight on the simulated port, without the recorder (whole memories pass
// through it), and in programming mode once, so that each operation's log starts with one enable.
class TOpenCableRig : public TCableRig {
public:
    explicit TOpenCableRig(const char* deviceName) : TOpenCableRig(*FindChipDescription(deviceName)) {}
    // The device of the description's name on a chip made from it.
    explicit TOpenCableRig(const TChipDescription& description) : TCableRig(description) {
        LptDriver = &Sim;
        Driver->LoadSettings();
        SpeedIndex = 0;
        Driver->Open();
        Driver->BeginOperation();
    }
    ~TOpenCableRig() { Driver->Close(); }
    TOpenCableRig(const TOpenCableRig&) = delete;
    TOpenCableRig& operator=(const TOpenCableRig&) = delete;
};

// The lock byte of lock mode `mode` (1 to 3) as `device` writes it: lock bit 1 (T) programmed from
// mode 2 on, lock bit 2 (U) in mode 3; every other bit unprogrammed.
inline std::uint8_t LockModeValue(const TDevice& device, int mode) {
    const std::string& layout = device.GetOptions(TCableRig::CableKind)->LockBits->WriteLayout;
    const auto bit = [&](char letter) { return static_cast<std::uint8_t>(0x80 >> layout.find(letter)); };
    std::uint8_t value = 0xFF;
    if (mode >= 2) value &= static_cast<std::uint8_t>(~bit('T'));
    if (mode == 3) value &= static_cast<std::uint8_t>(~bit('U'));
    return value;
}
