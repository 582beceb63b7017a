#include "platform/Registry.h"

#include "model/AtomicFile.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"
#include "platform/WriteLock.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

// Marks the registry's temporary files apart from those of other saves into the same folder.
constexpr std::string_view TemporaryTag = "registry-";

std::vector<std::string_view> SplitPath(std::string_view key) {
    std::vector<std::string_view> names;
    while (!key.empty()) {
        const auto slash = key.find('\\');
        const std::string_view name = key.substr(0, slash);
        if (!name.empty()) names.push_back(name);
        key = slash == std::string_view::npos ? std::string_view{} : key.substr(slash + 1);
    }
    return names;
}

// Bytes below space, DEL, "%" and the layout's own characters of that field become %XX.
std::string Escape(std::string_view text, std::string_view special) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%' || special.find(c) != std::string_view::npos)
            out += "%" + IntToHex(byte, 2);
        else
            out += c;
    }
    return out;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

constexpr std::string_view KeySpecial = "[]";
constexpr std::string_view NameSpecial = "=[;";

} // namespace

void TRegistry::SetValue(TKey& key, std::string_view name, std::string_view value, bool replace) {
    const auto [it, added] = key.ValueIndex.emplace(AsciiUpper(name), key.Values.size());
    if (added)
        key.Values.push_back({std::string(name), std::string(value)});
    else if (replace)
        key.Values[it->second].Value = value;
}

std::string TRegistry::DefaultFileName() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : "";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/halvex/registry";
}

TRegistry::TRegistry(std::string fileName) : Path(std::move(fileName)) {
    if (const auto text = ReadFileIfExists(Path, SettingsFileLimit)) Parse(*text);
}

TRegistry::TRegistry(std::string fileName, std::string_view text) : Path(std::move(fileName)) {
    Parse(text);
}

void TRegistry::Parse(std::string_view text) {
    int lineNo = 0;
    const auto fail = [&](const std::string& what) {
        throw Exception("Registry file \"" + Path + "\", line " + std::to_string(lineNo) + ": " + what);
    };
    const auto unescape = [&](std::string_view field) {
        std::string out;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] != '%') {
                out += field[i];
                continue;
            }
            if (i + 2 >= field.size() || !IsHexDigit(field[i + 1]) || !IsHexDigit(field[i + 2]))
                fail("\"%\" must be followed by two hex digits");
            out += static_cast<char>(HexStrToByte(AsciiUpper(field.substr(i + 1, 2))));
            i += 2;
        }
        return out;
    };

    TKey* current = nullptr;
    while (!text.empty()) {
        ++lineNo;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) fail("a zero byte, which the file holds only as %00");
        if (line.empty() || line.starts_with(';')) continue;

        if (line.starts_with('[')) {
            if (!line.ends_with(']') || line.size() < 2) fail("\"]\" expected at the end of a key line");
            const std::string key = unescape(line.substr(1, line.size() - 2));
            if (SplitPath(key).empty()) fail("key name expected");
            current = &Create(key);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) fail("\"=\" expected");
        if (!current) fail("a value must follow a key line");
        SetValue(*current, unescape(line.substr(0, equals)), unescape(line.substr(equals + 1)), false);
    }
}

const TRegistry::TKey* TRegistry::Find(std::string_view key) const {
    const TKey* k = &Root;
    for (std::string_view name : SplitPath(key)) {
        const auto it = k->SubKeyIndex.find(AsciiUpper(name));
        if (it == k->SubKeyIndex.end()) return nullptr;
        k = &*it->second;
    }
    return k;
}

TRegistry::TKey& TRegistry::Create(std::string_view key) {
    const auto names = SplitPath(key);
    if (names.empty()) throw Exception("Registry key name expected");
    TKey* k = &Root;
    for (std::string_view name : names) {
        auto [it, added] = k->SubKeyIndex.emplace(AsciiUpper(name), k->SubKeys.end());
        if (added) it->second = k->SubKeys.insert(k->SubKeys.end(), TKey{std::string(name), {}, {}, {}, {}});
        k = &*it->second;
    }
    return *k;
}

bool TRegistry::KeyExists(std::string_view key) const {
    return Find(key) != nullptr;
}

std::vector<std::string> TRegistry::SubKeyNames(std::string_view key) const {
    std::vector<std::string> names;
    if (const TKey* k = Find(key))
        for (const TKey& sub : k->SubKeys)
            names.push_back(sub.Name);
    return names;
}

std::vector<TNameValue> TRegistry::Values(std::string_view key) const {
    const TKey* k = Find(key);
    return k ? k->Values : std::vector<TNameValue>{};
}

bool TRegistry::ValueExists(std::string_view key, std::string_view name) const {
    const TKey* k = Find(key);
    return k && k->ValueIndex.contains(AsciiUpper(name));
}

void TRegistry::CreateKey(std::string_view key) {
    Create(key);
}

void TRegistry::WriteString(std::string_view key, std::string_view name, std::string_view value) {
    SetValue(Create(key), name, value, true);
}

void TRegistry::DeleteKey(std::string_view key) {
    auto names = SplitPath(key);
    if (names.empty()) return;
    const std::string_view last = names.back();
    names.pop_back();
    TKey* parent = &Root;
    for (std::string_view name : names) {
        const auto it = parent->SubKeyIndex.find(AsciiUpper(name));
        if (it == parent->SubKeyIndex.end()) return;
        parent = &*it->second;
    }
    if (const auto it = parent->SubKeyIndex.find(AsciiUpper(last)); it != parent->SubKeyIndex.end()) {
        parent->SubKeys.erase(it->second);
        parent->SubKeyIndex.erase(it);
    }
}

void TRegistry::DeleteValues(std::string_view key) {
    if (!KeyExists(key)) return;
    TKey& k = Create(key);
    k.Values.clear();
    k.ValueIndex.clear();
}

void TRegistry::DeleteValue(std::string_view key, std::string_view name) {
    if (!KeyExists(key)) return;
    TKey& k = Create(key);
    EraseNamedLine(k.Values, k.ValueIndex, name);
}

std::string TRegistry::Text() const {
    std::string text;
    const auto write = [&](const auto& self, const TKey& key, const std::string& path) -> void {
        if (&key != &Root && (!key.Values.empty() || key.SubKeys.empty())) {
            text += "[" + path + "]\n";
            for (const TNameValue& v : key.Values)
                text += Escape(v.Name, NameSpecial) + "=" + Escape(v.Value, "") + "\n";
        }
        for (const TKey& sub : key.SubKeys)
            self(self, sub, (path.empty() ? "" : path + "\\") + Escape(sub.Name, KeySpecial));
    };
    write(write, Root, "");
    return text;
}

TRegistry TRegistry::Update(std::string fileName, const std::function<void(TRegistry&)>& change) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw Exception("Cannot create the folder \"" + folder.string() + "\": " + error.message());
    // A fixed short name, whatever the registry file is called.
    const TWriteLock lock(fileName, (folder / "registry.lock").string(), LockTimeoutMs);
    // What a save killed before its rename left; the lock keeps every other registry save out.
    RemoveLeftTemporaries(folder.empty() ? "." : folder.string(), TemporaryTag);
    TRegistry fresh(std::move(fileName));
    change(fresh);
    WriteFileAtomically(fresh.Path, fresh.Text(), TemporaryTag);
    return fresh;
}
