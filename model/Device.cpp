#include "model/Device.h"

#include "model/HexConversions.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool Meets(ProgrammerKind a, ProgrammerKind b) {
    return (a & b) != 0;
}

} // namespace

TDevice::TDevice(std::string name, ProgrammerKind kinds, std::int32_t calibrationBytes,
                 std::int32_t flashSize, std::int32_t eepromSize,
                 std::vector<std::unique_ptr<TDeviceOptions>> options)
    : FlashSize(flashSize), EEPROMSize(eepromSize), Name(std::move(name)), Kinds(kinds),
      CalibrationBytes(calibrationBytes), Options(std::move(options)) {
    if (Options.empty()) throw std::invalid_argument("Device " + Name + " has no options");
    const TTimings& first = Options.front()->Timings;
    DefaultFlashDelay = first.FlashDelay;
    DefaultEEPROMDelay = first.EEPROMDelay;
    DefaultEraseDelay = first.EraseDelay;
}

void TDevice::AddSignatures(const std::vector<std::string>& signatures) {
    Signatures.insert(Signatures.end(), signatures.begin(), signatures.end());
}

void TDevice::AddOptions(std::unique_ptr<TDeviceOptions> option) {
    Options.push_back(std::move(option));
}

const TDeviceOptions* TDevice::GetOptions(ProgrammerKind kind) const {
    const TDeviceOptions* found = nullptr;
    for (const auto& option : Options)
        if (Meets(option->KindMask, kind)) found = option.get();
    return found;
}

bool TDevice::HasFeature(ProgrammerKind kind, std::uint32_t bits) const {
    const TDeviceOptions* option = GetOptions(kind);
    return option != nullptr && (option->Features & bits) != 0;
}

bool TDevice::HasSignature(std::string_view signature) const {
    return std::find(Signatures.begin(), Signatures.end(), signature) != Signatures.end();
}

std::string TDevice::SignaturesText() const {
    std::string text;
    for (const std::string& signature : Signatures) {
        if (!text.empty()) text += " - ";
        text += signature;
    }
    return text;
}

void TDeviceList::Add(std::unique_ptr<TDevice> device) {
    Items.push_back(std::move(device));
}

const TDevice& TDeviceList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("Device index " + std::to_string(index) + " out of range");
    return *Items[static_cast<std::size_t>(index)];
}

TDevice& TDeviceList::Last() {
    if (Items.empty()) throw std::out_of_range("Device list is empty");
    return *Items.back();
}

const TDevice* TDeviceList::FindFirstForKind(ProgrammerKind kind) const {
    for (const auto& device : Items)
        if (Meets(device->Kinds, kind)) return device.get();
    return nullptr;
}

std::vector<std::string> TDeviceList::NamesForKind(ProgrammerKind kind) const {
    std::vector<std::string> names;
    for (const auto& device : Items)
        if (Meets(device->Kinds, kind)) names.push_back(device->Name);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return AsciiUpper(a) < AsciiUpper(b);
    });
    return names;
}

const TDevice* TDeviceList::FindByName(std::string_view name, ProgrammerKind kind) const {
    const TDevice* found = nullptr;
    for (const auto& device : Items)
        if (Meets(device->Kinds, kind) && SameTextAscii(device->Name, name)) found = device.get();
    return found;
}

const TDeviceList* DeviceList = nullptr;

void CreateDeviceList() {
    // Lives until the process ends; a function-local object keeps the leak checker quiet.
    static TDeviceList list;
    // Built once: a caller that set DeviceList aside and cleared it gets the same list back.
    if (list.Count() == 0) BuildDeviceList(list);
    if (DeviceList == nullptr) DeviceList = &list;
}
