#pragma once
// The per-user registry: a tree of keys, each with named string values, kept in one file under
// $XDG_CONFIG_HOME (default ~/.config). Key paths are names joined by "\"; key and value names compare
// ignoring ASCII case and keep the case they were created with; subkeys and values keep their order.
// The file is read when the object is made. It is written only by Update, which reads it afresh, lets
// the caller change it and writes it atomically, all under the lock file "registry.lock" beside it, so
// that what another window stored meanwhile is kept. The lock file stays there; it holds nothing.
// Names are looked up through hashes, so reading and writing take time in proportion to the entries.
//
// File layout: one "[path]" line per key that holds values or no subkeys, followed by its
// "name=value" lines; "%" followed by two hex digits stands for a byte that would break the layout.
// A value named twice under one key reads as its first line.

#include "model/SettingsPlace.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TRegistry {
public:
    // $XDG_CONFIG_HOME/halvex/registry, with ~/.config when the variable is unset, empty or relative.
    static std::string DefaultFileName();
    // How long a save waits for another window's save to end.
    static constexpr std::uint32_t LockTimeoutMs = 5000;

    // Takes the lock, reads the file as it is now (a missing file is an empty tree), runs `change` on
    // the tree and writes it, creating the file's folder when needed; gives the tree written. Raises
    // Exception naming the file when the lock does not come within LockTimeoutMs, when the file cannot
    // be read or written, and when `change` raises it; the file is then as it was.
    static TRegistry Update(std::string fileName, const std::function<void(TRegistry&)>& change);

    // A missing file is an empty tree and is not created. A damaged file, and anything but a regular
    // file of at most SettingsFileLimit bytes, raise Exception naming the file and the reason.
    explicit TRegistry(std::string fileName = DefaultFileName());
    // The tree that `text` holds as the file's contents; nothing is read from the disk.
    TRegistry(std::string fileName, std::string_view text);
    TRegistry(TRegistry&&) = default;
    TRegistry& operator=(TRegistry&&) = default;

    const std::string& FileName() const { return Path; }

    bool KeyExists(std::string_view key) const;
    // Direct subkeys in order; none when the key does not exist.
    std::vector<std::string> SubKeyNames(std::string_view key) const;
    std::vector<TNameValue> Values(std::string_view key) const;
    bool ValueExists(std::string_view key, std::string_view name) const;

    // Creates the key and every missing key above it.
    void CreateKey(std::string_view key);
    void WriteString(std::string_view key, std::string_view name, std::string_view value);
    // Removes the key with everything below it; a missing key is no error.
    void DeleteKey(std::string_view key);
    // Removes the key's values and keeps its subkeys; a missing key is no error.
    void DeleteValues(std::string_view key);
    // Removes one value; a missing key or value is no error.
    void DeleteValue(std::string_view key, std::string_view name);

    std::string Text() const;

private:
    struct TKey {
        std::string Name;
        std::vector<TNameValue> Values;
        std::unordered_map<std::string, std::size_t> ValueIndex; // folded name -> position in Values
        std::list<TKey> SubKeys;
        std::unordered_map<std::string, std::list<TKey>::iterator> SubKeyIndex; // folded name
    };

    // Adds the value, or with `replace` sets an existing one of that name; without it the first stays.
    static void SetValue(TKey& key, std::string_view name, std::string_view value, bool replace);
    void Parse(std::string_view text);
    const TKey* Find(std::string_view key) const;
    TKey& Create(std::string_view key);

    std::string Path;
    TKey Root;
};
