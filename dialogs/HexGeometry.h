#pragma once
// Where the hex view puts things, in widget pixels, for a fixed-pitch font of the given character
// width and line height. Painting and hit-testing both read it, so they cannot disagree.

#include <algorithm>

struct THexGeometry {
    static constexpr int Margin = 4; // left of the address, and the strip above the first line
    int CharWidth = 8;
    int LineHeight = 16;

    // The address text with its blank, then three characters per byte.
    int HexStart() const { return Margin + 9 * CharWidth; }
    int HexX(int cell) const { return HexStart() + cell * 3 * CharWidth; }
    int AsciiX(int column) const { return HexStart() + 48 * CharWidth + column * CharWidth; }
    int LineY(int line) const { return Margin + line * LineHeight; }
    int ImageWidth() const { return 9 * CharWidth + 4 + 48 * CharWidth + 16 * CharWidth + 4; }
    // Number of the last line that fits (lines 0..VL are shown); never below 0.
    int VisibleLast(int clientHeight) const { return std::max(0, (clientHeight - Margin) / LineHeight - 1); }
};
