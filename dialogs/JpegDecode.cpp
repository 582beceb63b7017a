#include "dialogs/JpegDecode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct TErrorManager {
    jpeg_error_mgr Base; // first, so that the library's pointer to it points to the whole
    std::jmp_buf Escape;
};

// In place of the library's exit(): back to the setjmp in DecodeInto.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<TErrorManager*>(cinfo->err)->Escape, 1);
}

void OutputMessage(j_common_ptr) {}

// Only plain locals between the setjmp and the library's calls, so that the jump skips no
// destructor; the picture lives in the caller.
bool DecodeInto(jpeg_decompress_struct& cinfo, TErrorManager& errors, std::span<const std::uint8_t> data,
                TJpegPicture& picture) {
    if (setjmp(errors.Escape)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // The library turns greyscale into RGB as well, so every picture comes out the same way.
    cinfo.out_color_space = JCS_RGB;
    if (!jpeg_start_decompress(&cinfo) || cinfo.output_components != 3) return false;
    picture.Width = static_cast<int>(cinfo.output_width);
    picture.Height = static_cast<int>(cinfo.output_height);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    picture.Pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = picture.Pixels.data() + stride * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    if (!jpeg_finish_decompress(&cinfo)) return false;
    return cinfo.err->num_warnings == 0;
}

} // namespace

std::optional<TJpegPicture> DecodeJpeg(std::span<const std::uint8_t> data) {
    jpeg_decompress_struct cinfo{};
    TErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.output_message = OutputMessage;
    TJpegPicture picture;
    const bool decoded = DecodeInto(cinfo, errors, data, picture);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded) return std::nullopt;
    return picture;
}
