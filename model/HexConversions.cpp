#include "model/HexConversions.h"

std::string ByteToBinStr(std::uint8_t value) {
    std::string text(8, '0');
    for (int bit = 7; bit >= 0; --bit)
        if (value & (1u << bit)) text[7 - bit] = '1';
    return text;
}

std::uint32_t BinStrToInt(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text)
        value = (value << 1) | (c == '1' ? 1u : 0u);
    return value;
}

std::string PadLeft(std::string_view text, char fill, std::uint8_t length) {
    std::string result(text);
    if (result.size() < length) result.insert(0, length - result.size(), fill);
    return result;
}

std::uint8_t HexCharToNibble(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return 0;
}

std::uint16_t HexStrToWord(std::string_view text) {
    std::uint16_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = i < text.size() ? AsciiUpper(text[i]) : '0';
        value = static_cast<std::uint16_t>((value << 4) | HexCharToNibble(c));
    }
    return value;
}

std::uint32_t HexStrToInt(std::string_view text) {
    const std::string padded = PadLeft(text, '0', 8);
    const std::string_view digits(padded);
    return (std::uint32_t{HexStrToWord(digits.substr(0, 4))} << 16) | HexStrToWord(digits.substr(4, 4));
}

static bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

std::uint8_t HexStrToByte(std::string_view text) {
    if (text.size() < 2) return 0;
    const char high = AsciiUpper(text[0]);
    const char low = AsciiUpper(text[1]);
    if (!IsHexDigit(high) || !IsHexDigit(low)) return 0;
    return static_cast<std::uint8_t>(HexCharToNibble(high) * 16 + HexCharToNibble(low));
}

std::uint8_t HexPairToByte(char high, char low) {
    auto value = [](char c) {
        auto v = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 48);
        if (v > 9) v = static_cast<std::uint8_t>(v - 7);
        return v;
    };
    return static_cast<std::uint8_t>((value(high) << 4) | value(low));
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = AsciiUpper(c);
    return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string IntToHex(std::uint32_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), hex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
    return text;
}
