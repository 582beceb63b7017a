#pragma once
// The cable driver against the simulated cable and chip on a virtual clock, with a fake window
// host and a port that records every pin write.

#include "VirtualClockScope.h"

#include "model/DeviceObj.h"
#include "model/ISPSettings.h"
#include "platform/SimPort.h"
#include "programmer/DriverHost.h"
#include "programmer/Hardware.h"
#include "programmer/ispupdate.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The window as the drivers see it: the status log, event passes and a scripted setup dialog.
class TFakeHost : public TDriverHost {
public:
    void AddLogLine(const std::string& line) override { Log.push_back(line); }
    void ClearLog() override { Log.clear(); }
    void ProcessMessages() override { ++MessagePasses; }
    bool FuseWarnings() const override { return Fuse; }
    void SetFuseWarnings(bool on) override { Fuse = on; }
    bool PopUpWarnings() const override { return PopUp; }
    void SetPopUpWarnings(bool on) override { PopUp = on; }
    bool RunSetupDialog(TSetupValues& values) override {
        Shown = values;
        if (Entries) values = *Entries;
        return Ok;
    }
    void ShowInformation(const std::string&, const std::string&, const std::vector<std::string>&) override {}
    void ShowMessage(const std::string&) override {}

    std::vector<std::string> Log;
    long MessagePasses = 0;
    bool Fuse = false;
    bool PopUp = false;
    std::optional<TSetupValues> Shown;   // what the dialog was opened with
    bool Ok = false;                     // the button that closes it
    std::optional<TSetupValues> Entries; // what the user leaves in it; nothing: as shown
};

struct TPinWrite {
    std::uint64_t TimeNs;
    int Pin;
    bool Level;
};

// A simulated port seen through a recorder: every pin write with its time. It can also stand for
// a port without the mode register, or for one where the target answers in one port mode only.
class TTracePort : public TLptPort {
public:
    explicit TTracePort(TSimPort& port) : Port(port) {}

    void SetActive(int instance) override { Port.SetActive(instance); }
    int Active() const override { return Port.Active(); }
    int NumLPTs() const override { return Port.NumLPTs(); }
    void SetCurrentLPT(int n) override { Port.SetCurrentLPT(n); }
    int CurrentLPT() const override { return Port.CurrentLPT(); }
    std::uint32_t BasePortAddress() const override { return Port.BasePortAddress(); }
    void SetPin(int n, bool level) override {
        Port.SetPin(n, level);
        Writes.push_back({Clock().NowNs(), n, level});
    }
    bool Pin(int n) override {
        const bool level = Port.Pin(n);
        if (n == TSimCable::kMiso && WorkingEcr && Port.EcrPort() != *WorkingEcr) return false;
        return level;
    }
    void SetDataPort(std::uint8_t value) override { Port.SetDataPort(value); }
    std::uint8_t EcrPort() override { return NoEcr ? 0 : Port.EcrPort(); }
    void SetEcrPort(std::uint8_t value) override {
        if (!NoEcr) Port.SetEcrPort(value);
    }
    void SetAcquired(bool acquired) override { Port.SetAcquired(acquired); }
    bool Acquired() const override { return Port.Acquired(); }

    // Writes of one pin, in order.
    std::vector<TPinWrite> WritesOf(int pin) const {
        std::vector<TPinWrite> result;
        for (const TPinWrite& w : Writes)
            if (w.Pin == pin) result.push_back(w);
        return result;
    }

    TSimPort& Port;
    std::vector<TPinWrite> Writes;
    bool NoEcr = false;
    std::optional<std::uint8_t> WorkingEcr; // MISO reads low in every other mode
};

class TCableRig {
public:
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
        Device = DeviceList->FindByName(description.Name, 0x02);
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

    std::uint64_t Now() { return ClockScope.Virtual.NowNs(); }
    // Programming-enable instructions the chip has received.
    int EnablesReceived() const {
        int n = 0;
        for (const TSimInstruction& i : Chip.Log())
            if (i.Bytes[0] == 0xAC && i.Bytes[1] == 0x53) ++n;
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
