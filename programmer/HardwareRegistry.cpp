#include "programmer/HardwareRegistry.h"

#include "model/HexConversions.h"

namespace {

std::vector<THardware>& HardwareList() {
    static std::vector<THardware> list;
    return list;
}

} // namespace

void RegisterHardware(const std::string& name, std::uint8_t kind, THardwareFactory factory, bool visible) {
    HardwareList().push_back(THardware{visible, AsciiUpper(name), kind, factory});
}

int HardwareHighIndex() {
    return static_cast<int>(HardwareList().size()) - 1;
}

void GetHardware(int index, THardware& entry) {
    entry = THardware{};
    if (index < 0 || index > HardwareHighIndex())
        throw EISPException("Internal error: Invalid Hardware Select", "", "");
    entry = HardwareList()[static_cast<std::size_t>(index)];
}

int IndexOfHardware(const std::string& name) {
    const std::string wanted = AsciiUpper(name);
    for (int i = HardwareHighIndex(); i >= 0; --i)
        if (HardwareList()[static_cast<std::size_t>(i)].Name == wanted) return i;
    return -1;
}

void GetHardwareByName(const std::string& name, THardware& entry) {
    GetHardware(IndexOfHardware(name), entry);
}

std::string ValidHardwareName(const std::string& name) {
    if (IndexOfHardware(name) >= 0) return name;
    THardware first;
    GetHardware(0, first);
    return first.Name;
}

std::uint8_t GetHardwareKind(int index) {
    THardware entry;
    GetHardware(index, entry);
    return entry.Kind;
}

std::vector<std::string> GetHardwareNames() {
    std::vector<std::string> names;
    for (const THardware& h : HardwareList())
        if (h.Visible) names.push_back(h.Name);
    return names;
}

std::unique_ptr<TISPProgrammer> CreateHardware(int index) {
    THardware entry;
    GetHardware(index, entry);
    std::unique_ptr<TISPProgrammer> programmer = entry.Factory();
    programmer->SetHardwareName(entry.Name);
    return programmer;
}

void FreeHardwareList() {
    HardwareList().clear();
}
