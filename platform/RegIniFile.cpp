#include "platform/RegIniFile.h"

#include "model/Exceptions.h"

TRegIniFile::TRegIniFile(std::string key, std::string registryFile)
    : Key(std::move(key)), Registry(std::move(registryFile)) {}

std::string TRegIniFile::SubKey(std::string_view section) const {
    return Key + "\\" + std::string(section);
}

void TRegIniFile::Change(TStep step) {
    step(Registry);
    Steps.push_back(std::move(step));
}

std::vector<std::string> TRegIniFile::ReadSections() const {
    return Registry.SubKeyNames(Key);
}

std::vector<TNameValue> TRegIniFile::ReadSectionValues(std::string_view section) const {
    return Registry.Values(SubKey(section));
}

void TRegIniFile::EraseSection(std::string_view section) {
    Change([key = SubKey(section)](TRegistry& registry) {
        registry.DeleteValues(key);
        if (registry.SubKeyNames(key).empty()) registry.DeleteKey(key);
    });
}

void TRegIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Change([subKey = SubKey(section), name = std::string(key)](TRegistry& registry) {
        registry.DeleteValue(subKey, name);
    });
}

void TRegIniFile::DeleteSubKey(std::string_view name) {
    Change([key = SubKey(name)](TRegistry& registry) { registry.DeleteKey(key); });
}

void TRegIniFile::RequireSectionName(std::string_view section, std::string_view key) const {
    // Either would land the value somewhere no load reads it back from.
    if (section.empty() || section.find('\\') != std::string_view::npos)
        throw Exception("Cannot store [" + std::string(section) + "] " + std::string(key) + " under \"" +
                        Key + "\": a section name must be a single registry key name");
}

void TRegIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    RequireSectionName(section, key);
    Change([subKey = SubKey(section), name = std::string(key),
            text = std::string(value)](TRegistry& registry) { registry.WriteString(subKey, name, text); });
}

void TRegIniFile::WriteMissing(std::string_view section, std::string_view key, std::string_view value) {
    RequireSectionName(section, key);
    Change(
        [subKey = SubKey(section), name = std::string(key), text = std::string(value)](TRegistry& registry) {
            if (!registry.ValueExists(subKey, name)) registry.WriteString(subKey, name, text);
        });
}

void TRegIniFile::UpdateFile() {
    Registry = TRegistry::Update(Registry.FileName(), [this](TRegistry& registry) {
        for (const TStep& step : Steps)
            step(registry);
        registry.CreateKey(Key);
    });
    Steps.clear();
}
