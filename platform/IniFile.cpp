#include "platform/IniFile.h"

#include "model/AtomicFile.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"

namespace {

// Zero bytes and line breaks would end the text or the line on reading.
bool HasBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasEdgeBlank(std::string_view text) {
    return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

void RefuseZeroByte(const std::string& path, std::string_view text) {
    if (const std::string problem = ZeroByteProblem(text); !problem.empty())
        throw Exception("Cannot read " + Quoted(path) + ": " + problem);
}

} // namespace

// The private-profile reader stops at a zero byte and silently drops the rest.
std::string ZeroByteProblem(std::string_view text) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return "line " + std::to_string(line) + " holds a zero byte, which no settings text does";
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    }
    return "";
}

TIniFile::TIniFile(std::string fileName) : Path(std::move(fileName)) {
    if (const auto text = ReadFileIfExists(Path, SettingsFileLimit)) {
        RefuseZeroByte(Path, *text);
        Parse(*text);
    }
}

TIniFile::TIniFile(std::string fileName, std::string_view text) : Path(std::move(fileName)) {
    RefuseZeroByte(Path, text);
    Parse(text);
}

TIniFile TIniFile::FromCheckedText(std::string fileName, std::string_view text) {
    TIniFile file(std::move(fileName), "");
    file.Parse(text);
    return file;
}

void TIniFile::Parse(std::string_view text) {
    TSection* current = nullptr;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        const std::string_view line = TrimBlanks(text.substr(0, end));
        if (end == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));

        if (line.starts_with('[')) {
            std::string_view name = line.substr(1);
            if (const auto close = name.rfind(']'); close != std::string_view::npos)
                name = name.substr(0, close);
            name = TrimBlanks(name);
            current = FindSection(name);
            if (!current) current = &AddSection(name);
            continue;
        }
        const auto equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        if (current->KeyIndex.emplace(AsciiUpper(key), current->Keys.size()).second)
            current->Keys.push_back({std::string(key), std::string(TrimBlanks(line.substr(equals + 1)))});
    }
}

TIniFile::TSection& TIniFile::AddSection(std::string_view name) {
    const auto it = Sections.insert(Sections.end(), TSection{std::string(name), {}, {}});
    SectionIndex.emplace(AsciiUpper(name), it);
    return *it;
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
    const auto it = SectionIndex.find(AsciiUpper(name));
    return it == SectionIndex.end() ? nullptr : &*it->second;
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
        if (const auto it = s->KeyIndex.find(AsciiUpper(key)); it != s->KeyIndex.end())
            return s->Keys[it->second].Value;
    return std::string(def);
}

void TIniFile::EraseSection(std::string_view section) {
    const auto it = SectionIndex.find(AsciiUpper(section));
    if (it == SectionIndex.end()) return;
    Sections.erase(it->second);
    SectionIndex.erase(it);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (TSection* s = FindSection(section)) EraseNamedLine(s->Keys, s->KeyIndex, key);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const auto refuse = [&](const char* why) {
        throw Exception("Cannot store [" + std::string(section) + "] " + std::string(key) + " in " +
                        Quoted(Path) + ": " + why);
    };
    if (HasBreak(section) || HasBreak(key) || HasBreak(value))
        refuse("names and values cannot hold a line break or a zero byte");
    if (HasEdgeBlank(section) || HasEdgeBlank(key) || HasEdgeBlank(value))
        refuse("names and values cannot begin or end with a blank");
    if (key.find('=') != std::string_view::npos) refuse("a key name cannot hold \"=\"");
    if (key.starts_with('[')) refuse("a key name cannot begin with \"[\"");

    TSection* s = FindSection(section);
    if (!s) s = &AddSection(section);
    const auto [it, added] = s->KeyIndex.emplace(AsciiUpper(key), s->Keys.size());
    if (added)
        s->Keys.push_back({std::string(key), std::string(value)});
    else
        s->Keys[it->second].Value = value;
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
