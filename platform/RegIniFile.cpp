#include "platform/RegIniFile.h"

#include "model/Exceptions.h"

TRegIniFile::TRegIniFile(std::string key, std::string registryFile)
    : Key(std::move(key)), Registry(std::move(registryFile)) {}

std::string TRegIniFile::SubKey(std::string_view section) const {
    return Key + "\\" + std::string(section);
}

std::vector<std::string> TRegIniFile::ReadSections() const {
    return Registry.SubKeyNames(Key);
}

std::vector<TNameValue> TRegIniFile::ReadSectionValues(std::string_view section) const {
    return Registry.Values(SubKey(section));
}

void TRegIniFile::EraseSection(std::string_view section) {
    const std::string key = SubKey(section);
    Registry.DeleteValues(key);
    if (Registry.SubKeyNames(key).empty()) Registry.DeleteKey(key);
}

void TRegIniFile::DeleteSubKey(std::string_view name) {
    Registry.DeleteKey(SubKey(name));
}

void TRegIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Either would land the value somewhere no load reads it back from.
    if (section.empty() || section.find('\\') != std::string_view::npos)
        throw Exception("Cannot store [" + std::string(section) + "] " + std::string(key) + " under \"" +
                        Key + "\": a section name must be a single registry key name");
    Registry.WriteString(SubKey(section), key, value);
}

void TRegIniFile::UpdateFile() {
    Registry.CreateKey(Key);
    Registry.UpdateFile();
}
