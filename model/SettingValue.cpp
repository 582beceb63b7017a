#include "model/SettingValue.h"

#include "model/HexConversions.h"

#include <charconv>

std::string TSettingValue::Text() const {
    if (const auto* text = std::get_if<std::string>(&Data)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&Data)) return std::to_string(*number);
    return std::get<bool>(Data) ? "True" : "False";
}

static std::optional<std::int64_t> ParseDecimal(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but not a plus sign.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

std::optional<std::int64_t> TSettingValue::Integer() const {
    if (const auto* text = std::get_if<std::string>(&Data)) return ParseDecimal(*text);
    if (const auto* number = std::get_if<std::int64_t>(&Data)) return *number;
    return std::get<bool>(Data) ? 1 : 0;
}

std::optional<bool> TSettingValue::Boolean() const {
    if (const auto* text = std::get_if<std::string>(&Data)) {
        if (SameTextAscii(*text, "True")) return true;
        if (SameTextAscii(*text, "False")) return false;
        if (const auto number = ParseDecimal(*text)) return *number != 0;
        return std::nullopt;
    }
    if (const auto* number = std::get_if<std::int64_t>(&Data)) return *number != 0;
    return std::get<bool>(Data);
}
