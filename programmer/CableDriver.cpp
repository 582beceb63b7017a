#include "programmer/CableDriver.h"

#include "model/Device.h"
#include "model/HexConversions.h"
#include "model/PartFacts.h"
#include "platform/Clock.h"
#include "programmer/CableInstruction.h"
#include "programmer/DriverHost.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ProcessorClock.h"

#include <array>
#include <cmath>

namespace {

constexpr std::uint8_t ProgEnable[] = {0xAC, 0x53, NoData, NoData};
constexpr std::uint8_t ProgEnableEcho = 0x53;
constexpr int EnableTries = 34;
constexpr std::uint32_t EnablePulseMs = 500;
constexpr std::uint32_t ResetPulseMs = 1;
constexpr std::uint32_t PowerUpWaitMs = 20;
constexpr int LastPortIndex = 2;

// Serial-clock setting per SpeedIndex, in Hz; any other index runs as the first.
constexpr std::array<std::int32_t, 8> SCKFrequencies = {4000000, 2000000, 1000000, 500000,
                                                        250000,  100000,  16000,   2500};

// The delay unit: one microsecond on every timer slower than 10 000 ticks per microsecond.
std::uint16_t DelayUnit(const TKelvoTimer& timer) {
    const long double minimum =
        timer.TickTimerExists() ? timer.TimeStampTimerMinmicrosec() : timer.QuantumTimerMinmicrosec();
    return static_cast<std::uint16_t>(std::ceil((1.0L / minimum) / 10000.0L));
}

// Whole microseconds per period of `frequency`, rounded to nearest with ties to even.
std::uint32_t PeriodMicroseconds(std::int32_t frequency) {
    const auto f = static_cast<std::uint32_t>(frequency);
    std::uint32_t q = 1000000 / f;
    const std::uint32_t twice = 2 * (1000000 % f);
    if (twice > f || (twice == f && q % 2 == 1)) ++q;
    return q;
}

// `n` delay units on the timer's finer counter, the microseconds kept to 16 bits.
TTimerDelay UnitsDelay(const TKelvoTimer& timer, std::uint16_t n) {
    const auto microseconds = static_cast<std::uint16_t>(n * DelayUnit(timer));
    return timer.TickTimerExists() ? timer.TSDelay(microseconds) : timer.QTDelay(microseconds);
}

} // namespace

const TKelvoTimer& TISPUpdate::DelayTimer() {
    if (!Timer) Timer.emplace();
    return *Timer;
}

void TISPUpdate::PollDelay(std::uint16_t n) {
    UnitsDelay(DelayTimer(), n).Wait();
}

bool TISPUpdate::Open() {
    ForgetChip();
    LoadSettings();
    TLptPort& port = RequireLptDriver();
    port.SetActive(1);
    if (!port.Active()) port.SetActive(2);
    RequireOpenPort();
    port.SetEcrPort(0);
    if (PortIndex > LastPortIndex) PortIndex = 0;
    port.SetCurrentLPT(PortIndex + 1);
    if (port.CurrentLPT() != PortIndex + 1) throw EBadPort("Bad Port");
    port.SetAcquired(true);
    for (int pin = 1; pin <= 17; ++pin)
        port.SetPin(pin, false);
    for (int pin = 2; pin <= 10; ++pin)
        port.SetPin(pin, true);
    TClock& clock = Clock();
    clock.SleepMs(ResetDelay);
    port.SetPin(ClockPin, false);
    clock.SleepMs(ResetDelay);
    port.SetPin(AuxPin, false);
    clock.SleepMs(ResetDelay);
    port.SetPin(ResetPin, false);
    clock.SleepMs(ResetDelay);
    port.SetPin(ResetPin, true);
    clock.SleepMs(ResetDelay);
    return true;
}

void TISPUpdate::Close() {
    ForgetChip();
    TSmartParallel::Close();
    SaveSettings();
    if (LptDriver) {
        LptDriver->SetAcquired(false);
        LptDriver->SetActive(0);
    }
}

bool TISPUpdate::EnableEchoed() {
    HonourAbort();
    std::uint8_t third = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t reply = TransferByte(ProgEnable[i], true);
        if (i == 2) third = reply;
    }
    return third == ProgEnableEcho;
}

bool TISPUpdate::EchoesEnable() const {
    return Device && DeviceHas(dfProgEnableEcho);
}

void TISPUpdate::BeginOperation() {
    RequireOpenPort();
    if (EchoesEnable() && EnableEchoed()) return;
    EnableAfterResetPulse();
}

void TISPUpdate::EnableAfterResetPulse() {
    EnableAfterResetPulse(EnablePulseMs, EnablePulseMs);
}

// The serial clock's slowest setting, 2.5 kHz, needs a target clock of 10 kHz at least (SCK high and
// low over two of its cycles each), so a pulse of 1 ms covers two cycles of any clock the part can be
// programmed at. A part that never echoes gets the opening's pulse: nothing tells that a shorter one
// started it again.
void TISPUpdate::EnableAfterEraseResetPulse() {
    if (EchoesEnable())
        EnableAfterResetPulse(ResetPulseMs, PowerUpWaitMs);
    else
        EnableAfterResetPulse();
}

void TISPUpdate::EnableAfterResetPulse(std::uint32_t highMs, std::uint32_t lowMs) {
    TLptPort& port = RequireOpenPort();
    port.SetPin(EnablePin1, false);
    port.SetPin(EnablePin2, false);
    port.SetPin(ResetPin, true);
    Clock().SleepMs(highMs);
    port.SetPin(ResetPin, false);
    Clock().SleepMs(lowMs);

    if (!EchoesEnable()) {
        EnableEchoed();
        return;
    }
    for (int attempt = 0; attempt < EnableTries; ++attempt)
        if (EnableEchoed()) return;
    throw ETargetNotFound("Your target device is not responding, check power, connections & clock settings");
}

// A failure halfway leaves the chip unproven, so whatever follows starts afresh.
bool TISPUpdate::OpenOperation() {
    const bool later = ChipProven;
    ChipProven = false;
    if (later) return false;
    KnownLockMode = 0;
    BeginOperation();
    return true;
}

void TISPUpdate::BeginChecked(TChipCommand command) {
    if (OpenOperation()) RequireSelectedOrLocked(SignatureInMode(), command);
}

void TISPUpdate::BeginMemoryWork(TLockedWork work) {
    const TChipCommand command = work == lwReadMemory ? ccRead : ccWrite;
    if (OpenOperation())
        RequireSelectedOrLocked(SignatureInMode(), command);
    else if (work == lwWriteMemory && !ChipAnswers(SignatureInMode()))
        ChipStoppedBefore(*this, command);
    RequireUnlockedFor(work);
}

// The locked answer counts only twice alike: a line that no chip drives can give it once by chance.
bool TISPUpdate::LockedAnswerTwice(std::string& signature) {
    return HidesSignatureWhenLocked(*Device) && IsLockedAnswer(signature) &&
           IsLockedAnswer(signature = SignatureInMode());
}

void TISPUpdate::RequireSelectedOrLocked(std::string signature, TChipCommand command) {
    if (LockedAnswerTwice(signature)) {
        KnownLockMode = 3;
        return;
    }
    RequireSelectedChip(*this, signature, command);
}

bool TISPUpdate::ChipAnswers(std::string signature) {
    return ChipStillSelected(*this, signature) || (KnownLockMode == 3 && LockedAnswerTwice(signature));
}

void TISPUpdate::RequireChipStayed(TChipCommand command) {
    if (!ChipAnswers(SignatureInMode())) ChipStoppedAnswering(*this, command);
    ChipStayed();
}

// A chip that lost power answers the lock read with nothing, which reads as every lock bit programmed.
// A part that cannot read its lock bits knows them only from its locked answer, an erase or a write.
void TISPUpdate::RequireUnlockedFor(TLockedWork work) {
    if (work == lwWriteFuses && !FusesLockedByLockBit1(*Device)) return;
    if (!KnownLockMode && DeviceHas(dfReadLockBits)) {
        const TFuseOptions& lock = FuseOptions(Device, ProgrammerKind(), fbLock, HardwareName);
        const int mode = LockMode(lock, ReadCommandTemplate(lock.ReadTemplate));
        if (LockForbids(work, mode) && !ChipStillSelected(*this, SignatureInMode()))
            ChipStoppedBefore(*this, work == lwReadMemory ? ccRead : ccWrite);
        KnownLockMode = mode;
    }
    RequireUnlocked(*this, work, KnownLockMode);
}

// Running, the chip has left programming mode on purpose: the command's next operation starts afresh.
void TISPUpdate::RunTarget() {
    ForgetChip();
    BeginOperation();
    TLptPort& port = RequireLptDriver();
    port.SetPin(EnablePin1, true);
    port.SetPin(EnablePin2, true);
    port.SetPin(ResetPin, true);
}

bool THalvex::Open() {
    const std::uint8_t speed = SpeedIndex;
    TISPUpdate::Open();
    SpeedIndex = speed;
    SCKFrequency = SpeedIndex < SCKFrequencies.size() ? SCKFrequencies[SpeedIndex] : SCKFrequencies[0];
    // The period in whole microseconds goes to the conversion as if it were nanoseconds: a count
    // that the bit transfer then waits in microseconds, slow and safe on every processor.
    BitDelayCount = NanosecondsToTicks(PeriodMicroseconds(SCKFrequency));
    Timer.emplace();
    Waits.reset();

    EnablePin2 = 4;
    EnablePin1 = 5;
    SetClockPin(6);
    SetDataOutPin(7);
    ExtraPin = 8;
    SetResetPin(9);
    SetDataInPin(10);
    SenseOut1 = 3;
    SenseIn1 = 11;
    SenseOut2 = 2;
    SenseIn2 = 12;

    const bool pair1 = LoopBackFollows(SenseOut1, SenseIn1);
    const bool pair2 = LoopBackFollows(SenseOut2, SenseIn2);
    if (!pair1 && !pair2)
        throw EISPException("Dongle was not detected - Check connections and Parallel port settings",
                            HardwareName, "");

    TLptPort& port = RequireLptDriver();
    for (const std::int32_t pin : {EnablePin2, EnablePin1, ExtraPin, ResetPin, ClockPin, DataOutPin})
        port.SetPin(pin, false);
    port.SetPin(ClockPin, true);
    Clock().SleepMs(1);
    port.SetPin(ClockPin, false);
    // The part counted that pulse as a bit: a RESET pulse with SCK low puts it back in step, and
    // the first enable may follow 20 ms later.
    port.SetPin(ResetPin, true);
    Clock().SleepMs(ResetPulseMs);
    port.SetPin(ResetPin, false);
    Clock().SleepMs(PowerUpWaitMs);
    return true;
}

bool THalvex::LoopBackFollows(std::int32_t out, std::int32_t in) {
    TLptPort& port = RequireLptDriver();
    port.SetPin(out, true);
    const bool high = port.Pin(in);
    port.SetPin(out, false);
    const bool low = port.Pin(in);
    return high && !low;
}

const THalvex::TBitWaits& THalvex::BitWaits() {
    if (!Waits || Waits->Count != BitDelayCount) {
        const TKelvoTimer& timer = DelayTimer();
        const auto count = static_cast<std::uint16_t>(BitDelayCount % 65536);
        const TTimerDelay low = UnitsDelay(timer, static_cast<std::uint16_t>((count + 1) * 10));
        std::optional<TTimerDelay> high;
        if (BitDelayCount > 0) high = UnitsDelay(timer, static_cast<std::uint16_t>(count * 2));
        Waits = TBitWaits{BitDelayCount, low, high};
    }
    return *Waits;
}

std::uint8_t THalvex::TransferByte(std::uint8_t value, bool) {
    TLptPort& port = RequireLptDriver();
    // A copy: the window's events, let through below, may open the driver again.
    const TBitWaits waits = BitWaits();
    port.SetPin(ClockPin, false);
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        result = static_cast<std::uint8_t>(result << 1);
        port.SetPin(DataOutPin, (value & 0x80) != 0);
        waits.Low.Wait();
        DriverHost().ProcessMessages();
        port.SetPin(ClockPin, true);
        if (waits.High) waits.High->Wait();
        if (port.Pin(DataInPin)) result |= 1;
        port.SetPin(ClockPin, false);
        value = static_cast<std::uint8_t>(value << 1);
    }
    return result;
}

std::unique_ptr<TISPProgrammer> CreateHalvexProgrammer() {
    auto programmer = std::make_unique<THalvex>();
    programmer->SetStatusAvailable(false);
    return programmer;
}

void RegisterHalvexHardware() {
    RegisterHardware("HALVEX", 0x02, CreateHalvexProgrammer, true);
}
