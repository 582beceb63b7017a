#pragma once
// The intelligent-programmer driver against the simulated programmer and chip on a virtual clock,
// with a fake window host. No shipped hardware kind selects the driver, so the rig registers one of
// its own beside the cable, as a build that offered the programmer would.

#include "FakeHost.h"
#include "SmartHardware.h"
#include "TracePort.h"
#include "VirtualClockScope.h"

#include "model/Device.h"
#include "model/MemoryImage.h"
#include "model/SettingsStore.h"
#include "platform/SimPort.h"
#include "programmer/CableDriver.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ParallelPortDriver.h"
#include "sim/SimChip.h"
#include "sim/SimProgrammer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Wire bytes from characters and numbers: Bytes({'T', 5, 5}).
inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (const int v : values)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}
inline std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}
inline std::vector<std::uint8_t> Joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What a call raised: the class, the message and, for EISPException, the source; empty when it
// raised nothing.
struct TRaised {
    std::string Kind;
    std::string Message;
    std::string Source;
    bool operator==(const TRaised&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const TRaised& r) {
    return out << r.Kind << " \"" << r.Message << "\" from \"" << r.Source << "\"";
}

template <class F> TRaised RaisedBy(F&& call) {
    try {
        call();
    } catch (const EISPException& e) {
        return {"EISPException", e.Message, e.Source};
    } catch (const EBadCheckSum& e) {
        return {"EBadCheckSum", e.Message, ""};
    } catch (const ETargetNotFound& e) {
        return {"ETargetNotFound", e.Message, ""};
    } catch (const EVerifyError& e) {
        return {"EVerifyError", e.Message, ""};
    } catch (const EFirmwareMisMatch& e) {
        return {"EFirmwareMisMatch", e.Message, ""};
    } catch (const EBadPort& e) {
        return {"EBadPort", e.Message, ""};
    } catch (const EAbort& e) {
        return {"EAbort", e.Message, ""};
    }
    return {};
}

inline TRaised DriverError(const std::string& message) {
    return {"EISPException", message, SmartHardware};
}
inline const char* const CommsFailed = "Communications with ISP failed during this operation";
inline const char* const TimedOut = "ISP timed out: try a different programming speed in setup";

class TSmartRig {
public:
    explicit TSmartRig(const char* deviceName)
        : Chip(*FindChipDescription(deviceName), ClockScope.Virtual), Programmer(&Chip, ClockScope.Virtual),
          Trace(Sim) {
        // The shared driver variables as at program start.
        LinkState = 0;
        SpeedIndex = 0;
        ResetDelay = 0;
        PartialWrite = false;
        CreateDeviceList();
        Device = DeviceList->FindByName(deviceName, SmartKind);
        EXPECT_NE(Device, nullptr) << deviceName;
        Sim.Attach(&Programmer);
        LptDriver = &Sim;
        SetDriverHost(&Host);
        FreeHardwareList();
        RegisterHalvexHardware();
        RegisterSmartHardware();
        Driver = MakeDriver();
    }
    ~TSmartRig() {
        Driver.reset();
        FreeHardwareList();
        SetDriverHost(nullptr);
        LptDriver = nullptr;
    }
    TSmartRig(const TSmartRig&) = delete;
    TSmartRig& operator=(const TSmartRig&) = delete;

    // A driver bound as the main window binds one: name, store, device (settings not loaded yet).
    std::unique_ptr<TSmartParallel> MakeDriver() {
        std::unique_ptr<TISPProgrammer> made = CreateHardware(IndexOfHardware(SmartHardware));
        std::unique_ptr<TSmartParallel> driver(static_cast<TSmartParallel*>(made.release()));
        driver->SetSettings(&Settings);
        driver->SetDevice(Device);
        return driver;
    }

    // Opened, with the records of the opening cleared.
    void Open() {
        Driver->Open();
        Programmer.ClearRecords();
    }

    const TDevice& Dev() const { return *Driver->Device; }
    THexList FlashBuffer() const { return Sized(static_cast<std::uint32_t>(Dev().FlashSize)); }
    THexList EEPROMBuffer() const { return Sized(static_cast<std::uint32_t>(Dev().EEPROMSize)); }
    static THexList Sized(std::uint32_t size) {
        THexList b;
        b.SetSize(size);
        return b;
    }

    std::uint64_t Now() { return ClockScope.Virtual.NowNs(); }
    TSimFirmware& Firmware() { return Programmer.Firmware(); }
    const std::vector<std::uint8_t>& Received() const { return Programmer.Received(); }

    TVirtualClockScope ClockScope;
    TSimChip Chip;
    TSimProgrammer Programmer;
    TSimPort Sim;
    TTracePort Trace;
    TFakeHost Host;
    TISPSettings Settings;
    const TDevice* Device = nullptr;
    std::unique_ptr<TSmartParallel> Driver;
};
