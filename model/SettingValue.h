#pragma once
// A settings value in memory: text, an integer or a Boolean. Storage always holds its text form, so
// values read back from a file are text and convert on demand.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

class TSettingValue {
public:
    using TData = std::variant<std::string, std::int64_t, bool>;

    // An empty value: empty text.
    TSettingValue() = default;
    TSettingValue(std::string text) : Data(std::move(text)) {}
    TSettingValue(const char* text) : Data(std::string(text)) {}
    TSettingValue(bool flag) : Data(flag) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TSettingValue(T number)
        : Data(static_cast<std::int64_t>(number)) {}

    const TData& Get() const { return Data; }
    bool operator==(const TSettingValue&) const = default;

    // Stored form: text unchanged, integers in decimal, Booleans "True" or "False".
    std::string Text() const;
    // A Boolean gives 1 or 0; text must be a decimal number (optional sign, nothing else).
    std::optional<std::int64_t> Integer() const;
    // A number is true when not 0; text is "True" or "False" in any letter case, or a decimal number.
    std::optional<bool> Boolean() const;

private:
    TData Data;
};
