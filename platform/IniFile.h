#pragma once
// An INI file with the private-profile rules: "[section]" lines and "key=value" lines, names compared
// ignoring ASCII case, order kept, blanks around names and values dropped on reading, no quoting or
// escaping. Lines end in CR LF, CR or LF on reading and CR LF on writing. A key that appears twice in a
// section is read as its first line; a section that appears twice is one section. The file is read
// when the object is made and written only by UpdateFile. Lookups are hashed, so reading and writing
// take time in proportion to the lines.

#include "model/SettingsPlace.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Why `text` is no settings text: "line 3 holds a zero byte, which no settings text does", naming the
// line (from 1) of its first zero byte; empty for a text, which holds none.
std::string ZeroByteProblem(std::string_view text);

class TIniFile : public TSettingsPlace {
public:
    // A missing file reads as empty and is not created. Anything but a regular file of at most
    // SettingsFileLimit bytes, or a file holding a zero byte, raises Exception naming file and reason.
    explicit TIniFile(std::string fileName);
    // The file as if it held `text`; nothing is read from the disk. A text holding a zero byte raises
    // Exception as a file holding it does.
    TIniFile(std::string fileName, std::string_view text);
    // As the constructor above, for a text that ZeroByteProblem has passed: it is not scanned again.
    static TIniFile FromCheckedText(std::string fileName, std::string_view text);
    TIniFile(TIniFile&&) = default;
    TIniFile& operator=(TIniFile&&) = default;

    const std::string& FileName() const { return Path; }

    bool HasSection(std::string_view section) const { return FindSection(section) != nullptr; }
    std::vector<std::string> ReadSections() const override;
    std::vector<TNameValue> ReadSectionValues(std::string_view section) const override;
    // The first key of that name in the section; `def` when there is none.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    // Refuses what would not read back as written: line breaks and zero bytes anywhere, blanks at
    // either end of a name or value, an "=" in a key, a key beginning with "[".
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    void UpdateFile() override;

    // The file's text as UpdateFile writes it.
    std::string Text() const;

private:
    struct TSection {
        std::string Name;
        std::vector<TNameValue> Keys;
        std::unordered_map<std::string, std::size_t> KeyIndex; // folded name -> position in Keys
    };
    using TSections = std::list<TSection>;

    void Parse(std::string_view text);
    TSection& AddSection(std::string_view name);
    TSection* FindSection(std::string_view name);
    const TSection* FindSection(std::string_view name) const;

    std::string Path;
    TSections Sections;
    std::unordered_map<std::string, TSections::iterator> SectionIndex; // folded name
};

// An INI file that a store writes into without writing it out, so that more can go into the file
// before it reaches the disk in one atomic replacement.
class THeldIniFile : public TSettingsPlace {
public:
    explicit THeldIniFile(TIniFile& file) : File(file) {}

    std::vector<std::string> ReadSections() const override { return File.ReadSections(); }
    std::vector<TNameValue> ReadSectionValues(std::string_view section) const override {
        return File.ReadSectionValues(section);
    }
    void EraseSection(std::string_view section) override { File.EraseSection(section); }
    void DeleteKey(std::string_view section, std::string_view key) override { File.DeleteKey(section, key); }
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override {
        File.WriteString(section, key, value);
    }
    void UpdateFile() override {}

private:
    TIniFile& File;
};
