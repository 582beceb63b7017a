#pragma once
// The fuse-code letters that layouts name bits with, and reading a bit of a value by its letter.
// A layout names the bits of one byte, bit 7 first: a letter, a fixed '0' or '1', or 'x' (ignored
// on read-back). Letters are case-sensitive.

#include <array>
#include <string_view>

struct TFuseInfoList {
    char Letter;
    const char* Fuse;
    const char* Description;
};

extern const std::array<TFuseInfoList, 44> FuseInfoTable;

// The record of a letter; null when the letter names no fuse.
const TFuseInfoList* FindFuseInfo(char letter);

// Index of the letter's first position in the layout (0 is bit 7); -1 when absent.
int LayoutPosition(std::string_view layout, char letter);
// The value's character at the letter's first position; '0' (programmed) when the layout lacks the
// letter or the value is too short to hold that position.
char LayoutBit(std::string_view value, std::string_view layout, char letter);
