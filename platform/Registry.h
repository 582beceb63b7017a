#pragma once
// The per-user registry: a tree of keys, each with named string values, kept in one file under
// $XDG_CONFIG_HOME (default ~/.config). Key paths are names joined by "\"; key and value names compare
// ignoring ASCII case and keep the case they were created with; subkeys and values keep their order.
// The file is read when the object is made and written, atomically, only by UpdateFile.
//
// File layout: one "[path]" line per key that holds values or no subkeys, followed by its
// "name=value" lines; "%" followed by two hex digits stands for a byte that would break the layout.

#include "model/SettingsPlace.h"

#include <string>
#include <string_view>
#include <vector>

class TRegistry {
public:
    // $XDG_CONFIG_HOME/halvex/registry, with ~/.config when the variable is unset, empty or relative.
    static std::string DefaultFileName();

    // A missing file is an empty tree and is not created; a damaged one raises Exception.
    explicit TRegistry(std::string fileName = DefaultFileName());

    const std::string& FileName() const { return Path; }

    bool KeyExists(std::string_view key) const;
    // Direct subkeys in order; none when the key does not exist.
    std::vector<std::string> SubKeyNames(std::string_view key) const;
    std::vector<TNameValue> Values(std::string_view key) const;

    // Creates the key and every missing key above it.
    void CreateKey(std::string_view key);
    void WriteString(std::string_view key, std::string_view name, std::string_view value);
    // Removes the key with everything below it; a missing key is no error.
    void DeleteKey(std::string_view key);

    // Writes the whole tree, creating the file's folder when needed.
    void UpdateFile() const;
    std::string Text() const;

private:
    struct TKey {
        std::string Name;
        std::vector<TNameValue> Values;
        std::vector<TKey> SubKeys;
    };

    static void SetValue(TKey& key, std::string_view name, std::string_view value);
    void Parse(std::string_view text);
    const TKey* Find(std::string_view key) const;
    TKey& Create(std::string_view key);

    std::string Path;
    TKey Root;
};
