#pragma once
// Conversions between bytes, words and 32-bit values and their hexadecimal or binary text.
// None of them fails: bad characters and short texts give fixed values.

#include <cstdint>
#include <string>
#include <string_view>

// Eight characters '0'/'1', bit 7 first.
std::string ByteToBinStr(std::uint8_t value);
// Shifts in one bit per character ('1' sets it); only the last 32 characters survive.
std::uint32_t BinStrToInt(std::string_view text);
// Up to 8 hex digits, either case; non-digits count as 0; longer texts use the first 8.
std::uint32_t HexStrToInt(std::string_view text);
// Puts fill characters in front until the text has the length; never cuts.
std::string PadLeft(std::string_view text, char fill, std::uint8_t length);
// The first two characters as a byte; 0 when either is not a hex digit or the text is shorter.
std::uint8_t HexStrToByte(std::string_view text);
// '0'..'9' and 'A'..'F' only; anything else (lower case included) is 0.
std::uint8_t HexCharToNibble(char c);
// The first four characters, left-aligned: missing or non-digit characters count as 0.
std::uint16_t HexStrToWord(std::string_view text);
// No validation, no case folding: callers hand it upper-case digits.
std::uint8_t HexPairToByte(char high, char low);

// Upper case of the ASCII letters only.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
// A space or a tab: the blanks that settings and object-file texts skip.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
// The text without the blanks at either end.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}
// The text in double quotes, as messages name a file.
std::string Quoted(std::string_view text);
// Address text: upper-case hex, at least `digits` wide.
std::string IntToHex(std::uint32_t value, int digits);
