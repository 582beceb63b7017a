#include "platform/IniFile.h"

#include "model/ISPDefs.h"
#include "model/hexfu.h"
#include "model/AtomicFile.h"

#include <algorithm>

static std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

TIniFile::TIniFile(std::string fileName) : Path(std::move(fileName)) {
    if (const auto text = ReadFileIfExists(Path)) Parse(*text);
}

void TIniFile::Parse(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    TSection* current = nullptr;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        const std::string_view line = Trim(text.substr(0, end));
        if (end == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));

        if (line.starts_with('[')) {
            std::string_view name = line.substr(1);
            if (const auto close = name.rfind(']'); close != std::string_view::npos)
                name = name.substr(0, close);
            name = Trim(name);
            // A section that appears twice is one section, as lookups by name only ever find the first.
            current = FindSection(name);
            if (!current) current = &Sections.emplace_back(TSection{std::string(name), {}});
            continue;
        }
        const auto equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        current->Keys.push_back(
            {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
    }
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
    const auto it =
        std::ranges::find_if(Sections, [&](const TSection& s) { return SameTextAscii(s.Name, name); });
    return it == Sections.end() ? nullptr : &*it;
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    return const_cast<TIniFile*>(this)->FindSection(name);
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const TSection& s : Sections)
        names.push_back(s.Name);
    return names;
}

std::vector<TNameValue> TIniFile::ReadSectionValues(std::string_view section) const {
    const TSection* s = FindSection(section);
    return s ? s->Keys : std::vector<TNameValue>{};
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    if (const TSection* s = FindSection(section))
        for (const TNameValue& line : s->Keys)
            if (SameTextAscii(line.Name, key)) return line.Value;
    return std::string(def);
}

void TIniFile::EraseSection(std::string_view section) {
    std::erase_if(Sections, [&](const TSection& s) { return SameTextAscii(s.Name, section); });
}

static bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const auto refuse = [&](const char* why) {
        throw Exception("Cannot store [" + std::string(section) + "] " + std::string(key) + " in \"" + Path +
                        "\": " + why);
    };
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        refuse("names and values cannot hold a line break");
    if (key.find('=') != std::string_view::npos) refuse("a key name cannot hold \"=\"");
    if (key.starts_with('[')) refuse("a key name cannot begin with \"[\"");

    TSection* s = FindSection(section);
    if (!s) s = &Sections.emplace_back(TSection{std::string(section), {}});
    for (TNameValue& line : s->Keys)
        if (SameTextAscii(line.Name, key)) {
            line.Value = value;
            return;
        }
    s->Keys.push_back({std::string(key), std::string(value)});
}

std::string TIniFile::Text() const {
    std::string text;
    for (const TSection& s : Sections) {
        if (!text.empty()) text += "\r\n";
        text += "[" + s.Name + "]\r\n";
        for (const TNameValue& line : s.Keys)
            text += line.Name + "=" + line.Value + "\r\n";
    }
    return text;
}

void TIniFile::UpdateFile() {
    WriteFileAtomically(Path, Text());
}
