#include "formats/Binary.h"

#include "formats/RecordLine.h"

#include <algorithm>
#include <cstring>

bool TBinary::Load(std::string_view bytes, THexList& buffer) {
    const TRecordLine digits(bytes);
    if (digits.AllHex(0)) {
        // An odd last digit is ignored.
        if (bytes.size() / 2 > buffer.Size()) return false;
        const auto count = static_cast<std::uint32_t>(bytes.size() / 2);
        std::uint8_t* data = buffer.DataPtr(0, count);
        for (std::uint32_t i = 0; i < count; ++i)
            data[i] = digits.Byte(2 * i);
        return true;
    }
    if (bytes.size() > buffer.Size()) return false;
    const auto count = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(buffer.DataPtr(0, count), bytes.data(), count);
    return true;
}

void TBinary::Save(const THexList& buffer, std::string& out) {
    const std::int64_t last = buffer.LastUsedAddress();
    for (std::int64_t a = 0; a <= last; ++a)
        out.push_back(static_cast<char>(buffer.GetValue(static_cast<std::uint32_t>(a))));
}
