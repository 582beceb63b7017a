#include "model/ISPSettings.h"

#include "model/hexfu.h"

#include <algorithm>

const TSetting* TISPSettings::Find(std::string_view section, std::string_view key) const {
    for (const TSetting& s : List)
        if (SameTextAscii(s.Key, key) && SameTextAscii(s.Section, section)) return &s;
    return nullptr;
}

TSettingValue TISPSettings::ReadValue(std::string_view section, std::string_view key,
                                      const TSettingValue& def) const {
    const TSetting* s = Find(section, key);
    return s ? s->Value : def;
}

std::string TISPSettings::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
    const TSetting* s = Find(section, key);
    return s ? s->Value.Text() : std::string(def);
}

std::int64_t TISPSettings::ReadInteger(std::string_view section, std::string_view key,
                                       std::int64_t def) const {
    const TSetting* s = Find(section, key);
    return s ? s->Value.Integer().value_or(def) : def;
}

bool TISPSettings::ReadBoolean(std::string_view section, std::string_view key, bool def) const {
    const TSetting* s = Find(section, key);
    return s ? s->Value.Boolean().value_or(def) : def;
}

void TISPSettings::WriteValue(std::string_view section, std::string_view key, TSettingValue value,
                              std::uint8_t group) {
    for (auto it = List.rbegin(); it != List.rend(); ++it)
        if (it->Key == key && it->Section == section) {
            it->Value = std::move(value);
            return;
        }
    List.push_back({std::string(section), std::string(key), group, std::move(value)});
}

void TISPSettings::DeleteSection(std::uint8_t group, std::string_view section) {
    std::erase_if(List, [&](const TSetting& s) { return s.Group == group && s.Section == section; });
}

void TISPSettings::SetSectionGroup(std::string_view section, std::uint8_t group) {
    for (TSetting& s : List)
        if (s.Section == section) s.Group = group;
}

void TISPSettings::DeleteGroup(std::uint8_t group) {
    std::erase_if(List, [&](const TSetting& s) { return s.Group == group; });
}

void TISPSettings::LoadGroup(const TSettingsPlace& place, std::uint8_t group) {
    DeleteGroup(group);
    for (const std::string& section : place.ReadSections())
        for (const TNameValue& line : place.ReadSectionValues(section))
            WriteValue(section, line.Name, TSettingValue(line.Value), group);
}

void TISPSettings::SaveGroup(TSettingsPlace& place, std::uint8_t group) const {
    for (const std::string& section : place.ReadSections())
        place.EraseSection(section);
    for (const TSetting& s : List)
        if (s.Group == group) place.WriteString(s.Section, s.Key, s.Value.Text());
    place.UpdateFile();
}
