#include "dialogs/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include <sys/stat.h>

namespace {

template <auto Destroy> struct TFcDeleter {
    template <class T> void operator()(T* p) const { Destroy(p); }
};
using TPattern = std::unique_ptr<FcPattern, TFcDeleter<FcPatternDestroy>>;
using TObjectSet = std::unique_ptr<FcObjectSet, TFcDeleter<FcObjectSetDestroy>>;
using TFontSet = std::unique_ptr<FcFontSet, TFcDeleter<FcFontSetDestroy>>;

bool IsRegularFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

// A list, not a match: a match always answers, with whatever face fontconfig puts in the family's
// place.
std::string FontconfigRegularFile(const char* family) {
    const TPattern pattern(FcPatternCreate());
    const TObjectSet objects(FcObjectSetBuild(FC_FILE, nullptr));
    if (!pattern || !objects) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    const TFontSet fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return {};
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            IsRegularFile(reinterpret_cast<const char*>(file)))
            return reinterpret_cast<const char*>(file);
    }
    return {};
}

std::string FindFontFile(const char* family, std::span<const char* const> packageFiles) {
    std::string file = FontconfigRegularFile(family);
    if (!file.empty()) return file;
    for (const char* candidate : packageFiles)
        if (IsRegularFile(candidate)) return candidate;
    return {};
}
