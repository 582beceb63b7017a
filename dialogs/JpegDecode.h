#pragma once
// Decoding of a JPEG picture held in memory, with libjpeg. A damaged picture is a plain failure:
// the library's messages are silenced and its fatal errors come back here instead of ending the
// program.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct TJpegPicture {
    int Width = 0;
    int Height = 0;
    // Rows top to bottom, three bytes (red, green, blue) per pixel, no padding.
    std::vector<std::uint8_t> Pixels;
};

// Nothing for empty, damaged or truncated data. A picture that the library had to warn about
// counts as damaged: a truncated one only warns and would come out partly grey.
std::optional<TJpegPicture> DecodeJpeg(std::span<const std::uint8_t> data);
