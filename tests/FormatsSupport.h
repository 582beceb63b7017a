#pragma once
// Helpers shared by the object-file suites: temporary folders, sparse images and whole-file access.

#include "model/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace formats_test {

// A fresh folder under TMPDIR, removed with everything in it at the end of the test.
class TTempDir {
public:
    TTempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/wendrix-formats-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        Path = pattern;
    }
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string File(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
};

inline void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using TImage = std::map<std::uint32_t, std::uint8_t>;

inline THexList MakeBuffer(std::uint32_t size, const TImage& bytes = {}) {
    THexList b;
    b.SetSize(size);
    for (const auto& [address, value] : bytes)
        b.SetValue(address, value);
    return b;
}

// Addresses whose byte is not FFh.
inline TImage Contents(const THexList& b) {
    TImage image;
    for (std::uint32_t a = 0; a < b.Size(); ++a)
        if (b.GetValue(a) != 0xFF) image[a] = b.GetValue(a);
    return image;
}

// Runs of random bytes (FFh among them) at random places, with empty 16-byte lines and 64 KB gaps.
inline THexList RandomSparseImage(std::uint32_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    THexList b = MakeBuffer(size);
    const int runs = 1 + static_cast<int>(random() % 40);
    for (int r = 0; r < runs; ++r) {
        const std::uint32_t start = random() % size;
        const std::uint32_t length = 1 + random() % 300;
        for (std::uint32_t a = start; a < start + length && a < size; ++a)
            b.SetValue(a, random() % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(random()));
    }
    return b;
}

} // namespace formats_test
