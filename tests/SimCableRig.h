#pragma once
// The cable driver opened on a simulated port, cable and chip, on the virtual clock, with a host
// that records the status log.

#include "VirtualClockScope.h"
#include "model/DeviceObj.h"
#include "platform/SimPort.h"
#include "programmer/DriverHost.h"
#include "programmer/Hardware.h"
#include "programmer/ispupdate.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TRecordingHost : public TDriverHost {
public:
    void AddLogLine(const std::string& line) override {
        if (LogFails) throw Exception("Out of system resources");
        Log.push_back(line);
    }
    void ClearLog() override {
        Log.clear();
        ++Clears;
    }
    void ProcessMessages() override {}
    bool FuseWarnings() const override { return true; }
    void SetFuseWarnings(bool) override {}
    bool PopUpWarnings() const override { return true; }
    void SetPopUpWarnings(bool) override {}
    bool RunSetupDialog(TSetupValues&) override { return false; }
    void ShowInformation(const std::string&, const std::string&, const std::vector<std::string>&) override {}
    void ShowMessage(const std::string&) override {}

    std::vector<std::string> Log;
    int Clears = 0;
    bool LogFails = false;
};

class TSimCableRig {
public:
    static constexpr ProgrammerKind CableKind = 0x02;

    explicit TSimCableRig(const std::string& device)
        : Chip(*FindChipDescription(device), Time.Virtual), Cable(&Chip) {
        Port.Attach(&Cable);
        LptDriver = &Port;
        SetDriverHost(&Host);
        CreateDeviceList();
        if (IndexOfHardware("HALVEX") < 0) RegisterHalvexHardware();
        Owned = CreateHalvexProgrammer();
        Driver = static_cast<THalvex*>(Owned.get());
        Driver->SetHardwareName("HALVEX");
        Driver->SetDevice(Device(device));
        Driver->LoadSettings();
        SpeedIndex = 0;
        Driver->Open();
        // Into programming mode once, so that each operation's log starts with one enable.
        Driver->BeginOperation();
    }
    ~TSimCableRig() {
        Driver->Close();
        LptDriver = nullptr;
        SetDriverHost(nullptr);
    }
    TSimCableRig(const TSimCableRig&) = delete;
    TSimCableRig& operator=(const TSimCableRig&) = delete;

    static const TDevice* Device(const std::string& name) {
        CreateDeviceList();
        const TDevice* device = DeviceList->FindByName(name, CableKind);
        EXPECT_NE(device, nullptr) << name;
        return device;
    }
    const TDevice& Dev() const { return *Driver->Device; }

    // A buffer of the device's flash or EEPROM size, erased.
    THexList FlashBuffer() const { return Sized(static_cast<std::uint32_t>(Dev().FlashSize)); }
    THexList EEPROMBuffer() const { return Sized(static_cast<std::uint32_t>(Dev().EEPROMSize)); }
    static THexList Sized(std::uint32_t size) {
        THexList b;
        b.SetSize(size);
        return b;
    }

    // The instructions received from `from` on (an index into the chip's log).
    std::vector<TSimInstruction> LogFrom(std::size_t from) const {
        return {Chip.Log().begin() + static_cast<std::ptrdiff_t>(from), Chip.Log().end()};
    }
    static bool IsEnable(const TInstructionBytes& b) { return b[0] == 0xAC && b[1] == 0x53; }

    TVirtualClockScope Time;
    TSimChip Chip;
    TSimCable Cable;
    TSimPort Port;
    TRecordingHost Host;
    std::unique_ptr<TISPProgrammer> Owned;
    THalvex* Driver = nullptr;
};
