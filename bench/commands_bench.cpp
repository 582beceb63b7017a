// What a short command costs on the cable: the programming enables and instructions the chip
// receives, the port accesses and the waits the driver asks for, and the sleeps among them (after
// writes, between polls, of reset pulses) apart from the serial clock's bit waits, on the simulated
// AT90S1200, AT90S2313, AT90S4433, ATmega8 and ATmega128 on the virtual clock. The ratio sets a
// command's waits against those of one programming enable of the AT90S1200, measured first in the same
// run: a part without the enable echo gets a reset pulse with every enable, so there each enable more
// than a command needs shows as 1.0 more. The flash and EEPROM writes of 64 bytes hold 00h, 7Fh and
// 80h, which some parts cannot poll, among bytes that every polling part can. Commands of several
// operations (Read Fuses, Program Fuses, a six-step production run, and for comparison one EEPROM byte
// with blank bytes skipped) run twice, as one command, whose later operations send no enable and read
// the lock bits no more, and as one command per operation; the ratios of their instructions and port
// accesses show what one command saves. Last, an EEPROM image with runs of 00h on the AT90S4433, over
// an erased chip and over one holding 55h, at the part's own delay and with a delay of 5 ms set in
// Setup, with the bytes that did not land.
//
//   commands_bench           every command once
//   commands_bench --quick   the same: the run is short already, so no argument is looked at

#include "model/Device.h"
#include "model/MemoryImage.h"
#include "platform/Clock.h"
#include "platform/SimPort.h"
#include "programmer/CableDriver.h"
#include "programmer/HardwareRegistry.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace {

constexpr ProgrammerKind CableKind = 0x02;

// The virtual clock, counting the waits asked of it, and apart the sleeps among them: the waits after
// writes, the polls' and the reset pulses', without the serial clock's bit waits.
class TCountingClock : public TVirtualClock {
public:
    using TVirtualClock::TVirtualClock;
    void SleepMs(std::uint32_t ms) override {
        AskedNs += std::uint64_t{ms} * 1000000;
        SleptNs += std::uint64_t{ms} * 1000000;
        TVirtualClock::SleepMs(ms);
    }
    void BusyWaitNs(std::uint64_t ns) override {
        AskedNs += ns;
        TVirtualClock::BusyWaitNs(ns);
    }
    std::uint64_t AskedNs = 0;
    std::uint64_t SleptNs = 0;
};

// The cable, counting the port's pin writes and reads that reach it.
class TCountingCable : public TPortPeer {
public:
    explicit TCountingCable(TPortPeer& cable) : Cable(cable) {}
    void OutputsChanged(std::uint32_t pinLevels) override {
        ++Accesses;
        Cable.OutputsChanged(pinLevels);
    }
    std::uint32_t InputLevels() override {
        ++Accesses;
        return Cable.InputLevels();
    }
    std::uint64_t Accesses = 0;

private:
    TPortPeer& Cable;
};

struct TCost {
    int Enables = 0;
    int LockReads = 0; // the lock read that opens an operation the lock bits may forbid
    std::size_t Instructions = 0;
    std::size_t Busy = 0; // instructions that met the part busy, read again after the write delay
    std::uint64_t Accesses = 0;
    double WaitsS = 0;
    double SleepsS = 0;
};

struct TRig {
    TCountingClock& Clock;
    TSimChip& Chip;
    TCountingCable& Port;
    THalvex& Driver;

    TCost Measure(const std::function<void()>& command) {
        const std::size_t from = Chip.Log().size();
        const std::size_t violations = Chip.Violations().size();
        const std::uint64_t accesses = Port.Accesses;
        Clock.AskedNs = 0;
        Clock.SleptNs = 0;
        command();
        TCost cost;
        for (std::size_t i = from; i < Chip.Log().size(); ++i) {
            const TInstructionBytes& b = Chip.Log()[i].Bytes;
            cost.Enables += b[0] == 0xAC && b[1] == 0x53;
            cost.LockReads += b[0] == 0x58 && b[1] == 0x00;
        }
        cost.Instructions = Chip.Log().size() - from;
        for (std::size_t i = violations; i < Chip.Violations().size(); ++i)
            cost.Busy += Chip.Violations()[i].Reason == "busy";
        cost.Accesses = Port.Accesses - accesses;
        cost.WaitsS = static_cast<double>(Clock.AskedNs) / 1e9;
        cost.SleepsS = static_cast<double>(Clock.SleptNs) / 1e9;
        return cost;
    }
};

// The width of the command column: the longest label, "EEPROM byte, skip blank, one command".
constexpr int CommandWidth = 36;

// The part and the command, each in its column, as every line starts.
void Label(const char* device, const std::string& command) {
    std::printf("%-10s %-*s ", device, CommandWidth, command.c_str());
}

void Print(const char* device, const std::string& command, const TCost& cost, double enableS) {
    Label(device, command);
    std::printf("enables %2d, instructions %5zu (busy %zu, lock reads %d), accesses %8llu, waits %7.3f s "
                "(sleeps %7.3f s), %6.3f enables' worth\n",
                cost.Enables, cost.Instructions, cost.Busy, cost.LockReads,
                static_cast<unsigned long long>(cost.Accesses), cost.WaitsS, cost.SleepsS,
                cost.WaitsS / enableS);
}

// `operations` as one command of the window, then each as a command of its own, side by side.
void Compare(TRig& rig, const char* device, const char* command, const std::function<void()>& operations,
             double enableS) {
    const TCost one = rig.Measure([&] {
        rig.Driver.BeginCommand();
        operations();
        rig.Driver.EndCommand();
    });
    const TCost apart = rig.Measure(operations);
    Print(device, std::string(command) + ", one command", one, enableS);
    Print(device, std::string(command) + ", apart", apart, enableS);
    Label(device, command);
    std::printf("one command / apart: instructions %.3f, accesses %.3f\n",
                static_cast<double>(one.Instructions) / static_cast<double>(apart.Instructions),
                static_cast<double>(one.Accesses) / static_cast<double>(apart.Accesses));
}

// Read and Program Fuses, a production run that keeps the EEPROM (read it, erase, program and verify
// both memories), and one EEPROM byte with blank bytes skipped.
void Sequences(TRig& rig, const TDevice& device, double enableS) {
    const char* name = device.Name.c_str();
    if (!device.HasFeature(CableKind, dfHighFuse)) return;
    const bool extended = device.HasFeature(CableKind, dfExtendedFuse);
    Compare(
        rig, name, "read fuses",
        [&] {
            rig.Driver.ReadFuses(false);
            rig.Driver.ReadHighFuses();
            if (extended) rig.Driver.ReadFuses(true);
        },
        enableS);
    // The fuses are written as the chip holds them, so that no run changes how the part works.
    const std::uint8_t low = rig.Chip.Fuse(fkLow), high = rig.Chip.Fuse(fkHigh), ext = rig.Chip.Fuse(fkExt);
    Compare(
        rig, name, "program fuses",
        [&] {
            rig.Driver.ProgramFuses(low, false);
            rig.Driver.ProgramHighFuses(high);
            if (extended) rig.Driver.ProgramFuses(ext, true);
        },
        enableS);
    THexList flash, eeprom;
    flash.SetSize(static_cast<std::uint32_t>(device.FlashSize));
    eeprom.SetSize(static_cast<std::uint32_t>(device.EEPROMSize));
    for (std::uint32_t a = 0; a < 1024; ++a)
        flash.SetValue(a, static_cast<std::uint8_t>(a * 7));
    Compare(
        rig, name, "six-step run",
        [&] {
            rig.Driver.ReadEEPROM(eeprom);
            rig.Driver.ChipErase();
            rig.Driver.ProgramFlash(flash);
            rig.Driver.VerifyFlash(flash, true);
            rig.Driver.ProgramEEPROM(eeprom);
            rig.Driver.VerifyEEPROM(eeprom, true);
        },
        enableS);
    THexList one;
    one.SetSize(static_cast<std::uint32_t>(device.EEPROMSize));
    one.SetValue(0, 0xA5);
    rig.Driver.SkipBlankEEPROM = true;
    Compare(
        rig, name, "EEPROM byte, skip blank", [&] { rig.Driver.ProgramEEPROM(one); }, enableS);
    rig.Driver.SkipBlankEEPROM = false;
}

// The driver opened on a simulated chip of `name`, with the clock's waits and the port's accesses counted.
class TBench {
public:
    TBench(const TDevice& device, const TChipDescription& description)
        : Clock(1000), Chip(description, Clock), Cable(&Chip), Counting(Cable) {
        SetClock(&Clock);
        Port.Attach(&Counting);
        LptDriver = &Port;
        Driver.SetHardwareName("HALVEX");
        Driver.SetDevice(&device);
        Driver.LoadSettings();
        SpeedIndex = 0;
        Driver.Open();
    }
    ~TBench() {
        LptDriver = nullptr;
        SetClock(nullptr);
    }
    TBench(const TBench&) = delete;
    TBench& operator=(const TBench&) = delete;

    // Closes the driver; false when the chip met an instruction that was not one its sheet allows.
    bool Close(const char* name) {
        Driver.Close();
        bool clean = true;
        for (const TSimViolation& v : Chip.Violations()) {
            if (v.Reason == "busy") continue;
            std::fprintf(stderr, "%s: %02X %02X %02X %02X: %s\n", name, v.Bytes[0], v.Bytes[1], v.Bytes[2],
                         v.Bytes[3], v.Reason.c_str());
            clean = false;
        }
        return clean;
    }

    TCountingClock Clock;
    TSimChip Chip;
    TSimCable Cable;
    TCountingCable Counting;
    TSimPort Port;
    THalvex Driver;
    TRig Rig{Clock, Chip, Counting, Driver};
};

// The device and the simulated part of `name`; false, said, where either is missing.
bool Part(const char* name, const TDevice*& device, const TChipDescription*& description) {
    device = DeviceList->FindByName(name, CableKind);
    description = FindChipDescription(name);
    if (device && description) return true;
    std::fprintf(stderr, "%s: no such device\n", name);
    return false;
}

// Every command on `name`; `enableS` is the unit of the ratio, 0 to take this part's first enable.
bool Commands(const char* name, double& enableS) {
    const TDevice* device = nullptr;
    const TChipDescription* description = nullptr;
    if (!Part(name, device, description)) return false;
    TBench bench(*device, *description);
    THalvex& driver = bench.Driver;
    TRig& rig = bench.Rig;

    // From reset, as after the open.
    const TCost enable = rig.Measure([&] { driver.BeginOperation(); });
    if (enableS == 0) enableS = enable.WaitsS;
    Print(name, "enter programming mode", enable, enableS);

    THexList eeprom;
    eeprom.SetSize(static_cast<std::uint32_t>(device->EEPROMSize));
    eeprom.SetValue(0, 0x5A);
    THexList flash64, eeprom64;
    flash64.SetSize(static_cast<std::uint32_t>(device->FlashSize));
    eeprom64.SetSize(static_cast<std::uint32_t>(device->EEPROMSize));
    for (std::uint32_t a = 0; a < 64; ++a) {
        constexpr std::uint8_t unpolled[] = {0x00, 0x7F, 0x80};
        const std::uint8_t value = a % 4 < 3 ? unpolled[a % 4] : static_cast<std::uint8_t>(0x40 + a);
        flash64.SetValue(a, value);
        eeprom64.SetValue(a, value);
    }
    std::string text;
    // Each with the feature it needs (0: none); the lock write goes last, as it locks the part.
    const struct {
        const char* Name;
        std::uint32_t Needs;
        std::function<void()> Run;
    } commands[] = {
        {"read signature", 0, [&] { driver.ReadSignature(text); }},
        {"chip erase", 0, [&] { driver.ChipErase(); }},
        {"program EEPROM byte 0", 0, [&] { driver.ProgramEEPROM(eeprom); }},
        {"program flash, 64 bytes", 0, [&] { driver.ProgramFlash(flash64); }},
        {"program EEPROM, 64 bytes", 0, [&] { driver.ProgramEEPROM(eeprom64); }},
        {"read lock bits", dfReadLockBits, [&] { driver.ReadLockBits(); }},
        {"read low fuse", dfReadLowFuse, [&] { driver.ReadFuses(false); }},
        {"read calibration", dfCalibrationBytes, [&] { driver.ReadCalibrationBytes(4, text); }},
        {"program lock bits", 0, [&] { driver.ProgramLockBits(0xFD); }},
    };
    for (const auto& command : commands) {
        if (command.Needs && !device->HasFeature(CableKind, command.Needs)) continue;
        // The commands of several operations go before the lock write.
        if (command.Needs == 0 && std::string(command.Name) == "program lock bits")
            Sequences(rig, *device, enableS);
        Print(name, command.Name, rig.Measure(command.Run), enableS);
    }
    return bench.Close(name);
}

// An EEPROM image of runs of 00h between other bytes, over an erased chip and over one holding 55h
// throughout, at the part's own delay and with 5 ms set in Setup. Where a byte under way reads 00h,
// polling cannot see a 00h end: each waits the delay, and never less than the part's write.
bool EEPROMRuns(const char* name, double enableS) {
    const TDevice* device = nullptr;
    const TChipDescription* description = nullptr;
    if (!Part(name, device, description)) return false;
    TBench bench(*device, *description);
    THexList image;
    image.SetSize(static_cast<std::uint32_t>(device->EEPROMSize));
    for (std::uint32_t a = 0; a < image.Size(); ++a)
        image.SetValue(a, a % 8 < 4 ? 0x00 : static_cast<std::uint8_t>(0x40 + a % 64));
    bool exact = true;
    for (const std::uint8_t delay : {std::uint8_t{0}, std::uint8_t{5}}) {
        bench.Driver.EEPROMTimeOverride = delay;
        for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x55}}) {
            std::fill(bench.Chip.Eeprom().begin(), bench.Chip.Eeprom().end(), fill);
            std::string error;
            const TCost cost = bench.Rig.Measure([&] {
                try {
                    bench.Driver.ProgramEEPROM(image);
                } catch (const std::exception& e) {
                    error = e.what();
                }
            });
            std::size_t lost = 0;
            for (std::uint32_t a = 0; a < image.Size(); ++a)
                lost += bench.Chip.Eeprom()[a] != image.GetValue(a);
            const std::string command = std::string("EEPROM 00h runs, ") +
                                        (fill == 0xFF ? "erased" : "over 55h") +
                                        (delay ? ", delay " + std::to_string(delay) : "");
            Print(name, command, cost, enableS);
            Label(name, command);
            std::printf("bytes not written %zu of %u%s%s\n", lost, image.Size(), error.empty() ? "" : ": ",
                        error.c_str());
            exact = exact && lost == 0 && error.empty();
        }
    }
    bench.Driver.EEPROMTimeOverride = 0;
    return bench.Close(name) && exact;
}

} // namespace

int main() {
    CreateDeviceList();
    RegisterHalvexHardware();
    bool ok = true;
    double enableS = 0;
    for (const char* name : {"AT90S1200", "AT90S2313", "AT90S4433", "ATmega8", "ATmega128"}) {
        try {
            ok = Commands(name, enableS) && ok;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name, e.what());
            ok = false;
        }
    }
    try {
        ok = EEPROMRuns("AT90S4433", enableS) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "AT90S4433: %s\n", e.what());
        ok = false;
    }
    FreeHardwareList();
    return ok ? 0 : 1;
}
