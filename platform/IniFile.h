#pragma once
// An INI file with the private-profile rules: "[section]" lines and "key=value" lines, names compared
// ignoring ASCII case, order kept, blanks around names and values dropped on reading, no quoting or
// escaping. Lines end in CR LF, CR or LF on reading and CR LF on writing; a zero byte ends the text.
// The file is read when the object is made and written only by UpdateFile.

#include "model/SettingsPlace.h"

#include <string>
#include <string_view>
#include <vector>

class TIniFile : public TSettingsPlace {
public:
    // A missing file reads as empty and is not created.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return Path; }

    std::vector<std::string> ReadSections() const override;
    std::vector<TNameValue> ReadSectionValues(std::string_view section) const override;
    // The first key of that name in the section; `def` when there is none.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    void EraseSection(std::string_view section) override;
    // Refuses names and values that would read back as other lines or other names: line breaks
    // anywhere, an "=" in a key, a key beginning with "[".
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    void UpdateFile() override;

    // The file's text as UpdateFile writes it.
    std::string Text() const;

private:
    struct TSection {
        std::string Name;
        std::vector<TNameValue> Keys;
    };

    void Parse(std::string_view text);
    TSection* FindSection(std::string_view name);
    const TSection* FindSection(std::string_view name) const;

    std::string Path;
    std::vector<TSection> Sections;
};
