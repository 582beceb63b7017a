// Fuzzes detection and loading of object files. Whatever a file holds must load or be refused with
// a reason, without reading outside its lines, and an image loaded from a text must survive a save
// and a reload in that format.

#include "formats/AtmelGeneric.h"
#include "formats/ExtTektronix.h"
#include "formats/FileLoader.h"
#include "formats/IntelHex.h"
#include "formats/Motorola.h"
#include "formats/Tektronix.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using TSave = std::string (*)(const THexList&, int, std::string&);

TSave WriterOf(int type) {
    if (type >= ft_intel_mds && type <= ft_intel_hex32) return TIntelHex::Save;
    if (type >= ft_motorola_exorciser && type <= ft_motorola_32) return TMotorola::Save;
    if (type == ft_ext_tektronix) return TExtTektronix::Save;
    if (type == ft_tektronix) return TTektronix::Save;
    if (type == ft_atmel_generic16 || type == ft_atmel_generic8) return TAtmelGeneric::Save;
    return nullptr;
}

bool SameData(const THexList& a, const THexList& b) {
    for (std::uint32_t i = 0; i < a.Size(); ++i)
        if (a.GetValue(i) != b.GetValue(i)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    constexpr std::uint32_t BufferSize = 0x1000;
    const TFileLoad load = TFileLoader::LoadFileContents("fuzz", contents, BufferSize);
    if (load.Result == fl_refused && load.Message.empty()) std::abort();
    if (load.Result != fl_loaded) return 0;

    const TSave save = WriterOf(load.FileType);
    std::string saved;
    // An image without data in a format without an end record saves as an empty file.
    if (!save || !save(load.Image, load.FileType, saved).empty() || saved.empty()) return 0;
    const TFileLoad reloaded = TFileLoader::LoadFileContents("fuzz", saved, BufferSize);
    if (reloaded.Result != fl_loaded || !reloaded.Message.empty() || !SameData(load.Image, reloaded.Image))
        std::abort();
    return 0;
}
