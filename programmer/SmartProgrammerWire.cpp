// The intelligent programmer's wire: the four-line handshake, commands and their status, opening
// and identification, the firmware check, the parameters and the start of every operation.

#include "model/Device.h"
#include "model/HexConversions.h"
#include "platform/Clock.h"
#include "programmer/DriverHost.h"
#include "programmer/ParallelPortDriver.h"

#include <array>

namespace {

constexpr std::uint64_t ReadyLimitNs = 2000000000;
constexpr std::uint64_t RearmLimitNs = 1000000000;
constexpr int AckPolls = 65535;
constexpr std::uint8_t Echo = '*';
constexpr std::uint8_t Done = 0x0D;
constexpr std::uint8_t Failed = '?';
constexpr int LastPortIndex = 2;
constexpr std::uint32_t PowerUpMs = 300;
constexpr std::uint32_t ResetPulseMs = 500;
constexpr std::size_t IdentificationLength = 9;
// Accepted from every programmer variant.
const char* const CommonID = "PIROX ISP";

// Speed byte per SpeedIndex; any other index runs as the first. Fuse, signature and calibration
// commands run at SlowSpeed.
constexpr std::array<std::uint8_t, 8> SpeedBytes = {0, 1, 3, 4, 6, 10, 100, 255};
constexpr std::uint8_t SlowSpeed = 4;

} // namespace

TLptPort& TSmartParallel::Port() const {
    if (!LptDriver) throw EISPException("LPT port not found or in use by another program", HardwareName, "");
    return *LptDriver;
}

void TSmartParallel::CommunicationsFailed() const {
    throw EISPException("Communications with ISP failed during this operation", HardwareName, "");
}

void TSmartParallel::TimedOut() const {
    throw EISPException("ISP timed out: try a different programming speed in setup", HardwareName, "");
}

bool TSmartParallel::WaitReady() {
    TLptPort& port = Port();
    TClock& clock = Clock();
    const std::uint64_t start = clock.NowNs();
    for (;;) {
        if (clock.NowNs() - start > ReadyLimitNs) TimedOut();
        DriverHost().ProcessMessages();
        if (port.Pin(ReadyPin)) return !port.Pin(DataInPin);
    }
}

void TSmartParallel::WriteByte(std::uint8_t value) {
    if (WaitReady()) TimedOut();
    TLptPort& port = Port();
    TClock& clock = Clock();
    std::uint8_t echo = 0;
    for (int bit = 7; bit >= 0; --bit) {
        echo = static_cast<std::uint8_t>(echo << 1);
        port.SetPin(AuxPin, false);
        port.SetPin(ClockPin, false);
        port.SetPin(DataOutPin, (value >> bit) & 1);
        port.SetPin(ClockPin, true);
        int polls = 0;
        while (port.Pin(ReadyPin))
            if (++polls >= AckPolls) TimedOut();
        if (port.Pin(DataInPin)) echo |= 1;
        port.SetPin(ClockPin, false);
        const std::uint64_t released = clock.NowNs();
        while (!port.Pin(ReadyPin))
            if (clock.NowNs() - released > RearmLimitNs) TimedOut();
    }
    if (echo != Echo) CommunicationsFailed();
}

std::uint8_t TSmartParallel::ReadByte() {
    if (!WaitReady()) CommunicationsFailed();
    TLptPort& port = Port();
    const auto waitFor = [&](bool level) {
        for (std::int32_t polls = 0; port.Pin(ReadyPin) != level;)
            if (++polls >= PollLimit) CommunicationsFailed();
    };
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        result = static_cast<std::uint8_t>(result << 1);
        waitFor(true);
        port.SetPin(ClockPin, true);
        waitFor(false);
        if (port.Pin(DataInPin)) result |= 1;
        port.SetPin(ClockPin, false);
    }
    return result;
}

void TSmartParallel::SendCommand(char letter) {
    WriteByte(static_cast<std::uint8_t>(letter));
}

void TSmartParallel::ReadCommandStatus() {
    WaitReady();
    const std::uint8_t status = ReadByte();
    if (status == Done) return;
    if (status != Failed) CommunicationsFailed();
    InProgMode = false;
    switch (ReadByte()) {
    case '$':
        throw EBadCheckSum("Bad CheckSum");
    case 'C':
        throw ETargetNotFound(
            "Your target device is not responding, check power, connections & clock settings");
    case 'V':
        throw EVerifyError("Your target device failed verification");
    default:
        CommunicationsFailed();
    }
}

void TSmartParallel::CommandString(char letter, int count, std::string& text) {
    if (letter != 0) SendCommand(letter);
    text.clear();
    for (int i = 0; i < count; ++i)
        text += static_cast<char>(ReadByte());
    ReadCommandStatus();
}

void TSmartParallel::CheckBlockFits(std::size_t size, std::uint32_t start, std::uint32_t count) const {
    if (start <= size && count <= size - start) return;
    throw EISPException("A reply of " + std::to_string(count) + " bytes at " + IntToHex(start, 8) +
                            "h reaches past the buffer of " + IntToHex(static_cast<std::uint32_t>(size), 8) +
                            "h bytes",
                        HardwareName, "");
}

void TSmartParallel::CommandBlock(std::span<std::uint8_t> buffer, char letter, std::uint32_t start,
                                  std::uint16_t count) {
    CheckBlockFits(buffer.size(), start, count);
    SendCommand(letter);
    WriteByte(Low(count));
    WriteByte(High(count));
    for (std::uint32_t i = 0; i < count; ++i)
        buffer[start + i] = ReadByte();
    ReadCommandStatus();
}

void TSmartParallel::EnterProgMode() {
    SendCommand('P');
    ReadCommandStatus();
    InProgMode = true;
}

std::string TSmartParallel::GetExpectedID() const {
    return VekVariant ? "ATISPVEKA" : "ATHALVEXA";
}

void TSmartParallel::GetFirmwareName(std::string& name) {
    name = VekVariant ? "vekisp" : "wendrix";
}

void TSmartParallel::ReadProgrammerID(std::string& id) {
    CommandString('S', IdentificationLength, id);
}

void TSmartParallel::CheckFirmware() {
    SendCommand('V');
    const std::uint8_t high = ReadByte();
    const std::uint8_t low = ReadByte();
    ReadCommandStatus();
    // A newer firmware is refused too: the protocol is that of exactly one version.
    if ((high << 8 | low) != RequiredFirmware()) throw EFirmwareMisMatch("Your ISP needs a firmware update");
}

bool TSmartParallel::Open() {
    TLptPort& port = Port();
    port.SetActive(1);
    if (!port.Active())
        throw EISPException("LPT port not found or in use by another program", HardwareName, "");
    LoadSettings();
    InProgMode = false;
    if (PortIndex > LastPortIndex) PortIndex = 0;
    port.SetCurrentLPT(PortIndex + 1);
    if (port.BasePortAddress() == 0) throw EBadPort("Bad Port");

    // The data lines power the programmer; a reset pulse makes it identify itself.
    for (int pin = 1; pin <= 17; ++pin)
        port.SetPin(pin, false);
    for (int pin = 2; pin <= 9; ++pin)
        port.SetPin(pin, true);
    TClock& clock = Clock();
    clock.SleepMs(PowerUpMs);
    port.SetPin(ClockPin, false);
    port.SetPin(AuxPin, false);
    port.SetPin(ResetPin, false);
    clock.SleepMs(ResetPulseMs);
    port.SetPin(ResetPin, true);
    clock.SleepMs(ResetPulseMs);

    std::string id;
    for (std::size_t i = 0; i < IdentificationLength; ++i)
        id += static_cast<char>(ReadByte());
    if (id != GetExpectedID() && id != CommonID) {
        DriverHost().ShowMessage("You have appear to have selected the wrong programmer from the \n"
                                 "programmer pull down menu.  Please check your settings and re-try.");
        throw EISPException("ISP is not responding, check your communications settings", HardwareName, "");
    }
    CheckFirmware();
    SendParameters(false);
    LinkState = ParallelLink;
    return true;
}

void TSmartParallel::SendParameters(bool slow) {
    const std::uint8_t option1 = 0x14 | (DeviceHas(dfProgEnableEcho) ? 0x01 : 0);
    const std::uint8_t option2 = (DeviceHas(dfDataPolling) ? 0x02 : 0) |
                                 (DeviceHas(dfEEPROMPaged) ? 0x04 : 0) |
                                 (DeviceHas(dfProgrammerOption8) ? 0x08 : 0);
    const std::uint8_t speed = slow                             ? SlowSpeed
                               : SpeedIndex < SpeedBytes.size() ? SpeedBytes[SpeedIndex]
                                                                : SpeedBytes[0];
    const std::uint8_t flash = FlashTimeOverride ? FlashTimeOverride : Low(Device->DefaultFlashDelay);

    SendCommand('T');
    WriteByte(flash);
    WriteByte(flash);
    WriteByte(EEPROMTimeOverride ? EEPROMTimeOverride : Low(Device->DefaultEEPROMDelay));
    WriteByte(Low(Device->DefaultEraseDelay));
    ReadCommandStatus();

    SendCommand('O');
    WriteByte(option1);
    WriteByte(option2);
    WriteByte(speed);
    ReadCommandStatus();

    SendCommand('X');
    WriteByte(High(ResetDelay));
    WriteByte(Low(ResetDelay));
    ReadCommandStatus();
}

std::string TSmartParallel::PrepareTarget() {
    if (!InProgMode) EnterProgMode();
    std::string signature;
    ReadSignature(signature);
    if (Device->HasSignature(signature)) return signature;
    // A part that was still waking up reads right the second time.
    LeaveProgMode();
    EnterProgMode();
    ReadSignature(signature);
    return signature;
}

// A failed exchange may be the programmer out of step: a close and reopen resets it. A target that
// does not answer is not helped by that.
std::string TSmartParallel::StartTarget() {
    try {
        SendParameters(false);
        return PrepareTarget();
    } catch (const EISPException&) {
        Close();
        Open();
        return PrepareTarget();
    }
}

void TSmartParallel::CheckSignature(const std::string& signature) const {
    if (!Device->HasSignature(signature))
        throw EISPException("Signature Read " + signature + " Not Recognised, the " + Device->Name + " has " +
                                Device->SignaturesText(),
                            HardwareName, "");
}

// A chip of another kind is not programmed.
void TSmartParallel::BeginOperation() {
    CheckSignature(StartTarget());
}

void TSmartParallel::RunTarget() {
    StartTarget();
    LeaveProgMode();
}

void TSmartParallel::SetAddress(std::uint32_t address) {
    const auto bank = [this](std::uint8_t n) {
        SendCommand('z');
        WriteByte(n);
        ReadByte();
    };
    if (address == 0) bank(0);
    SendCommand('A');
    WriteByte(High(address));
    WriteByte(Low(address));
    ReadCommandStatus();
    if (address == 0x10000) bank(1);
}

std::uint8_t TSmartParallel::TargetInstruction(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                               std::uint8_t b4) {
    std::uint8_t answer = 0;
    for (const std::uint8_t byte : {b1, b2, b3, b4}) {
        SendCommand('I');
        WriteByte(byte);
        answer = ReadByte();
        ReadCommandStatus();
    }
    return answer;
}

// The fourth byte is 00h as the data sheets fix it; parts that ignore it are served the same.
void TSmartParallel::LoadExtendedAddress(std::uint8_t n) {
    TargetInstruction(0x4D, 0x00, n, 0x00);
}
