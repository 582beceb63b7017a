#include "sim/SimFirmware.h"

namespace {

constexpr std::uint64_t Ms(std::uint64_t ms) {
    return ms * 1000000;
}

// "?" and this code answer a letter the firmware does not know.
constexpr std::uint8_t UnknownCommand = 'U';
constexpr std::uint8_t TargetMissing = 'C';
constexpr std::size_t FlashBlockBytes = 64;
constexpr std::size_t EepromBlockBytes = 64;
constexpr std::uint64_t DelayUnitMs = 5;
constexpr std::uint8_t EnableEcho = 0x53;

// Argument bytes after the letter, for the commands of fixed length.
std::size_t ArgumentCount(std::uint8_t letter) {
    switch (letter) {
    case 'T':
        return 4;
    case 'O':
    case 'F':
    case 'f':
        return 3;
    case 'X':
    case 'A':
    case 'b':
    case 'Q':
    case 'G':
    case 'L':
        return 2;
    case 'z':
    case 'I':
        return 1;
    default:
        return 0;
    }
}

std::uint8_t High(std::uint32_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t Low(std::uint32_t v) {
    return static_cast<std::uint8_t>(v);
}

} // namespace

TSimFirmware::TSimFirmware(TSimChip* chip) : Chip(chip) {}

void TSimFirmware::Restart() {
    Host = THostState{};
    SetTargetReset(true);
    Output.assign(Identification.begin(), Identification.end());
}

void TSimFirmware::FailNext(char letter, std::vector<std::uint8_t> status, int times) {
    for (int i = 0; i < times; ++i)
        Failures[letter].push_back(status);
}

void TSimFirmware::FlipInAnswer(char letter, std::uint32_t offset, std::uint8_t mask) {
    Flips[letter] = {offset, mask};
}

std::uint64_t TSimFirmware::Receive(std::uint8_t byte) {
    TCommand& c = Host.Current;
    if (c.Letter == 0) {
        c.Letter = byte;
        CommandLog.push_back(static_cast<char>(byte));
    } else if (c.Letter == 'Q' && c.Args.size() == 2) {
        return ReceivePage(byte);
    } else if (c.Letter == 'G' && c.Args.size() == 2) {
        return ReceiveEepromBlock(byte);
    } else if (c.Letter == 'B') {
        c.Data.push_back(byte);
        const std::uint64_t busy = FlashByte(byte);
        if (c.Data.size() == FlashBlockBytes) Finish({});
        return busy;
    } else {
        c.Args.push_back(byte);
    }
    return c.Args.size() < ArgumentCount(c.Letter) ? 0 : Dispatch();
}

std::uint64_t TSimFirmware::Dispatch() {
    TCommand& c = Host.Current;
    const std::vector<std::uint8_t>& a = c.Args;
    switch (c.Letter) {
    case 'P':
        return EnterProgMode();
    case 'p':
        LeaveProgMode();
        Finish({});
        return 0;
    case 'S':
        Finish({Identification.begin(), Identification.end()});
        return 0;
    case 'V':
        Finish({High(Firmware), Low(Firmware)});
        return 0;
    case 'v':
        Finish(Hardware);
        return 0;
    case 'T':
        Host.Timing = a;
        Finish({});
        return 0;
    case 'O':
        Host.Option = a;
        Finish({});
        return 0;
    case 'X':
        Host.ResetDelay = static_cast<std::uint16_t>(a[0] << 8 | a[1]);
        Finish({});
        return 0;
    case 'z':
        // Its one answer byte stands where the status would.
        Host.Bank = a[0] & 1;
        Host.Address = std::uint32_t{Host.Bank} << 16 | (Host.Address & 0xFFFF);
        Finish({});
        return 0;
    case 'A':
        Host.Address = std::uint32_t{Host.Bank} << 16 | std::uint32_t{a[0]} << 8 | a[1];
        Finish({});
        return 0;
    case 'E':
        Instruction(0xAC, 0x80, 0x00, 0x00);
        Finish({});
        return EraseDelay();
    case 's': {
        std::vector<std::uint8_t> signature;
        for (std::uint8_t i = 0; i < 3; ++i)
            signature.push_back(Instruction(0x30, 0x00, i, 0x00));
        Finish(signature);
        return 0;
    }
    case 'B':
        return 0; // the data bytes follow one by one
    case 'Q':
        c.Count = a[0] | a[1] << 8;
        if (c.Count == 0) Finish({});
        return 0;
    case 'G':
        c.Count = a[0] << 8 | a[1];
        if (c.Count == 0) Finish({});
        return 0;
    case 'b':
        ReadFlash(a[0] | a[1] << 8);
        return 0;
    case 'g':
        ReadEeprom(EepromBlockBytes);
        return 0;
    case 'F':
        Instruction(a[0], a[1], 0x00, a[2]);
        Finish({});
        return FlashDelay();
    case 'f':
        Finish({Instruction(a[0], a[1], 0x00, a[2])});
        return 0;
    case 'L':
        Instruction(0xAC, a[0], 0x00, a[1]);
        Finish({});
        return FlashDelay();
    case 'l':
        Finish({Instruction(0x58, 0x00, 0x00, 0x00)});
        return 0;
    case 'K':
        Finish({Instruction(0x38, 0x00, 0x00, 0x00)});
        return 0;
    case 'I':
        Finish({Transfer(a[0])});
        return 0;
    default:
        Finish({}, {Failed, UnknownCommand});
        return 0;
    }
}

std::uint64_t TSimFirmware::ReceivePage(std::uint8_t byte) {
    TCommand& c = Host.Current;
    if (c.Header.size() < 3) {
        c.Header.push_back(byte);
        return 0;
    }
    c.Data.push_back(byte);
    const std::size_t size = c.Header[0] ? c.Header[0] : 256;
    if (c.Data.size() < size) return 0;
    const std::uint64_t busy = WritePage();
    c.Header.clear();
    c.Data.clear();
    if (--c.Count == 0) Finish({});
    return busy;
}

std::uint64_t TSimFirmware::WritePage() {
    const TCommand& c = Host.Current;
    const std::uint32_t size = static_cast<std::uint32_t>(c.Data.size());
    const std::uint32_t words = size / 2;
    const std::uint32_t page = std::uint32_t{c.Header[1]} << 8 | c.Header[2];
    for (std::uint32_t i = 0; i < size; ++i)
        Instruction((i & 1) ? 0x48 : 0x40, 0x00, Low((i / 2) % words), c.Data[i]);
    const std::uint32_t word = (page * size / 2) & 0xFFFF;
    Instruction(0x4C, High(word), Low(word), 0x00);
    return PageDelay();
}

std::uint64_t TSimFirmware::ReceiveEepromBlock(std::uint8_t byte) {
    TCommand& c = Host.Current;
    std::uint64_t busy = 0;
    if (c.Header.size() < 3) {
        c.Header.push_back(byte);
    } else {
        const std::uint32_t address = (std::uint32_t{c.Header[0]} << 8 | c.Header[1]) + c.Data.size();
        Instruction(0xC0, High(address), Low(address), byte);
        c.Data.push_back(byte);
        busy = EepromDelay();
    }
    if (c.Header.size() == 3 && c.Data.size() == c.Header[2]) {
        c.Header.clear();
        c.Data.clear();
        if (--c.Count == 0) Finish({});
    }
    return busy;
}

std::uint64_t TSimFirmware::FlashByte(std::uint8_t value) {
    const std::uint32_t address = Host.Address++;
    // An erased byte needs no write.
    if (value == 0xFF) return 0;
    const std::uint32_t word = (address >> 1) & 0xFFFF;
    Instruction((address & 1) ? 0x48 : 0x40, High(word), Low(word), value);
    return FlashDelay();
}

void TSimFirmware::ReadFlash(std::uint32_t count) {
    std::vector<std::uint8_t> data;
    data.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t address = Host.Address++;
        const std::uint32_t word = (address >> 1) & 0xFFFF;
        data.push_back(Instruction((address & 1) ? 0x28 : 0x20, High(word), Low(word), 0x00));
    }
    Finish(std::move(data));
}

void TSimFirmware::ReadEeprom(std::uint32_t count) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t address = Host.Address++ & 0xFFFF;
        data.push_back(Instruction(0xA0, High(address), Low(address), 0x00));
    }
    Finish(std::move(data));
}

// The target is held in reset, given ResetDelay to settle and enabled; a part that answers the echo
// gets further tries, each after a RESET pulse.
std::uint64_t TSimFirmware::EnterProgMode() {
    SetTargetReset(true);
    SetTargetReset(false);
    std::uint64_t busy = Ms(Host.ResetDelay);
    const bool echo = Host.Option[0] & 0x01;
    for (int attempt = 1;; ++attempt) {
        Transfer(0xAC);
        Transfer(0x53);
        const std::uint8_t reply = Transfer(0x00);
        Transfer(0x00);
        if (!echo || reply == EnableEcho) {
            Host.InProgMode = true;
            Finish({});
            return busy;
        }
        if (attempt == EnableTries) break;
        SetTargetReset(true);
        SetTargetReset(false);
        busy += Ms(EnableRetryMs);
    }
    LeaveProgMode();
    Finish({}, {Failed, TargetMissing});
    return busy;
}

void TSimFirmware::LeaveProgMode() {
    SetTargetReset(true);
    Host.InProgMode = false;
}

void TSimFirmware::Finish(std::vector<std::uint8_t> answer, std::vector<std::uint8_t> status) {
    const char letter = static_cast<char>(Host.Current.Letter);
    if (const auto flip = Flips.find(letter); flip != Flips.end() && flip->second.first < answer.size()) {
        answer[flip->second.first] ^= flip->second.second;
        Flips.erase(flip);
    }
    if (const auto failure = Failures.find(letter); failure != Failures.end() && !failure->second.empty()) {
        status = failure->second.front();
        failure->second.pop_front();
    }
    Output.insert(Output.end(), answer.begin(), answer.end());
    Output.insert(Output.end(), status.begin(), status.end());
    Host.Current = TCommand{};
}

std::uint8_t TSimFirmware::Transfer(std::uint8_t out) {
    // Nothing on the target connector: MISO floats high.
    if (!Chip) return 0xFF;
    std::uint8_t in = 0;
    for (int bit = 7; bit >= 0; --bit) {
        const bool mosi = (out >> bit) & 1;
        Chip->SetPins(TargetReset, false, mosi);
        Chip->SetPins(TargetReset, true, mosi);
        in = static_cast<std::uint8_t>(in << 1 | (Chip->Miso() ? 1 : 0));
        Chip->SetPins(TargetReset, false, mosi);
    }
    return in;
}

std::uint8_t TSimFirmware::Instruction(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    Transfer(b1);
    Transfer(b2);
    Transfer(b3);
    return Transfer(b4);
}

void TSimFirmware::SetTargetReset(bool high) {
    TargetReset = high;
    if (Chip) Chip->SetPins(high, false, false);
}

std::uint64_t TSimFirmware::FlashDelay() const {
    return Ms(Host.Timing[0] * DelayUnitMs);
}
std::uint64_t TSimFirmware::PageDelay() const {
    return Ms(Host.Timing[1] * DelayUnitMs);
}
std::uint64_t TSimFirmware::EepromDelay() const {
    return Ms(Host.Timing[2]);
}
std::uint64_t TSimFirmware::EraseDelay() const {
    return Ms(Host.Timing[3] * DelayUnitMs);
}
