// Fuzzes detection and loading of object files. Whatever a text is detected as must load without
// reading outside its lines, and the image it loads must survive a save and a reload in that format.

#include "formats/AtmelGeneric.h"
#include "formats/Binary.h"
#include "formats/ExtTektronix.h"
#include "formats/FileLoader.h"
#include "formats/IntelHex.h"
#include "formats/Motorola.h"
#include "formats/Tektronix.h"
#include "formats/TextFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TSave = bool (*)(const THexList&, int, std::string&);

TSave WriterOf(int type) {
    if (type >= ft_intel_mds && type <= ft_intel_hex32) return TIntelHex::Save;
    if (type >= ft_motorola_exorciser && type <= ft_motorola_32) return TMotorola::Save;
    if (type == ft_ext_tektronix) return TExtTektronix::Save;
    if (type == ft_tektronix) return TTektronix::Save;
    if (type == ft_atmel_generic16 || type == ft_atmel_generic8) return TAtmelGeneric::Save;
    return nullptr;
}

std::vector<std::string> Lines(std::string_view text) {
    const TLines views = SplitLines(text);
    return std::vector<std::string>(views.begin(), views.end());
}

bool SameData(const THexList& a, const THexList& b) {
    for (std::uint32_t i = 0; i < a.Size(); ++i)
        if (a.GetValue(i) != b.GetValue(i)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::uint32_t BufferSize = 0x1000;
    THexList buffer;
    buffer.SetSize(BufferSize);

    const std::vector<std::string> lines = Lines(text);
    const int type = TFileLoader::DetectFileType(lines);
    const TLoadResult result = TFileLoader::LoadFromStrings(buffer, lines, 0);

    if (type > 0 && result == lr_loaded) {
        std::string saved;
        if (const TSave save = WriterOf(type); save && save(buffer, type, saved)) {
            THexList reloaded;
            reloaded.SetSize(BufferSize);
            if (TFileLoader::LoadFromStrings(reloaded, Lines(saved), 0) != lr_loaded ||
                !SameData(buffer, reloaded))
                std::abort();
        }
    }
    if (type <= 0 && size <= BufferSize) TBinary::Load(text, buffer);
    return 0;
}
