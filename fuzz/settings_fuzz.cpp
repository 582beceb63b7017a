// Fuzzes the settings readers and writers. Whatever an INI or registry text reads as must come back
// the same after a write and a read, through the file alone and through the store; and whatever
// names and values a write accepts must read back exactly as written.

#include "model/Exceptions.h"
#include "model/SettingsStore.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using TContents = std::vector<std::pair<std::string, std::vector<TNameValue>>>;

// With `entriesOnly` a section without lines is left out: the store holds entries, not sections.
TContents ContentsOf(const TSettingsPlace& place, bool entriesOnly = false) {
    TContents contents;
    for (const std::string& section : place.ReadSections()) {
        std::vector<TNameValue> lines = place.ReadSectionValues(section);
        if (!entriesOnly || !lines.empty()) contents.emplace_back(section, std::move(lines));
    }
    return contents;
}

template <class T> std::optional<T> Parsed(std::string_view text) {
    try {
        return T("fuzz", text);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckIniText(std::string_view text) {
    const std::optional<TIniFile> read = Parsed<TIniFile>(text);
    if (!read) return;
    const std::optional<TIniFile> again = Parsed<TIniFile>(read->Text());
    Require(again && ContentsOf(*again) == ContentsOf(*read));

    TISPSettings store;
    store.LoadGroup(*read, ProjectGroup);
    TIniFile saved("fuzz.prj", "");
    THeldIniFile held(saved);
    store.SaveGroup(held, ProjectGroup);
    Require(ContentsOf(saved) == ContentsOf(*read, true));
}

void CheckRegistryText(std::string_view text) {
    const std::optional<TRegistry> read = Parsed<TRegistry>(text);
    if (!read) return;
    const std::optional<TRegistry> again = Parsed<TRegistry>(read->Text());
    Require(again && again->Text() == read->Text());
}

// The input as writes: entries split by FEh, each section, key and value split by FFh.
std::vector<std::vector<std::string>> Writes(std::string_view text) {
    std::vector<std::vector<std::string>> writes;
    while (!text.empty()) {
        const std::string_view entry = text.substr(0, text.find('\xFE'));
        text.remove_prefix(std::min(text.size(), entry.size() + 1));
        std::vector<std::string> fields;
        for (std::string_view rest = entry; fields.size() < 3;) {
            const std::string_view field = rest.substr(0, rest.find('\xFF'));
            fields.emplace_back(field);
            rest.remove_prefix(std::min(rest.size(), field.size() + 1));
        }
        writes.push_back(std::move(fields));
    }
    return writes;
}

void CheckWrites(std::string_view text) {
    TIniFile ini("fuzz.prj", "");
    TRegistry registry("fuzz", "");
    for (const std::vector<std::string>& w : Writes(text)) {
        try {
            ini.WriteString(w[0], w[1], w[2]);
        } catch (const Exception&) {
        }
        try {
            registry.WriteString("Fuzz\\" + w[0], w[1], w[2]);
        } catch (const Exception&) {
        }
    }
    const std::optional<TIniFile> ini2 = Parsed<TIniFile>(ini.Text());
    Require(ini2 && ContentsOf(*ini2) == ContentsOf(ini));
    const std::optional<TRegistry> registry2 = Parsed<TRegistry>(registry.Text());
    Require(registry2 && registry2->Text() == registry.Text());
    for (const std::string& key : registry.SubKeyNames("Fuzz"))
        Require(registry2->Values("Fuzz\\" + key) == registry.Values("Fuzz\\" + key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckIniText(text);
    CheckRegistryText(text);
    CheckWrites(text);
    return 0;
}
