#pragma once
// File names as long as a folder takes.

#include <cstddef>
#include <string>

// `bytes` bytes ending in `extension`: "固" (three bytes in UTF-8) as often as it fits, then "x".
inline std::string LongName(std::size_t bytes, const std::string& extension) {
    std::string name;
    while (name.size() + 3 + extension.size() <= bytes)
        name += "\u56fa";
    name.append(bytes - extension.size() - name.size(), 'x');
    return name + extension;
}
