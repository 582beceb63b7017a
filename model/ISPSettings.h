#pragma once
// The program's one configuration store: an ordered list of values under section and key names,
// each tagged with a group. Groups load from and save to a persistent place as a whole.
// Reads match names ignoring ASCII case and take the first match; writes match names exactly.

#include "model/SettingValue.h"
#include "model/SettingsPlace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Group 0 travels with the project file, group 1 is the environment kept in the registry.
constexpr std::uint8_t ProjectGroup = 0;
constexpr std::uint8_t EnvironmentGroup = 1;

struct TSetting {
    std::string Section;
    std::string Key;
    std::uint8_t Group = 0;
    TSettingValue Value;
};

class TISPSettings {
public:
    TSettingValue ReadValue(std::string_view section, std::string_view key, const TSettingValue& def) const;
    // Typed reads: a value that does not convert gives the default, as a missing one does.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    std::int64_t ReadInteger(std::string_view section, std::string_view key, std::int64_t def) const;
    bool ReadBoolean(std::string_view section, std::string_view key, bool def) const;

    // An existing entry keeps its group; only a new entry takes `group`.
    void WriteValue(std::string_view section, std::string_view key, TSettingValue value, std::uint8_t group);
    void DeleteSection(std::uint8_t group, std::string_view section);
    void SetSectionGroup(std::string_view section, std::uint8_t group);
    void DeleteGroup(std::uint8_t group);

    // Replaces the group with the place's sections and lines, in the place's order, as text values.
    void LoadGroup(const TSettingsPlace& place, std::uint8_t group);
    // Erases every section of the place, whatever group it belongs to, writes the group's entries and
    // writes the place out. The store is unchanged.
    void SaveGroup(TSettingsPlace& place, std::uint8_t group) const;

    const std::vector<TSetting>& Entries() const { return List; }

private:
    const TSetting* Find(std::string_view section, std::string_view key) const;

    std::vector<TSetting> List;
};
