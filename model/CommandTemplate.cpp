#include "model/CommandTemplate.h"

#include "model/HexConversions.h"

TInstruction TemplateBytes(std::string_view tpl, std::uint8_t value) {
    TInstruction bytes{};
    for (std::size_t i = 0; i < bytes.size() && 2 * i + 2 <= tpl.size(); ++i) {
        const std::string_view pair = tpl.substr(2 * i, 2);
        if (pair == "??")
            bytes[i] = value;
        else if (pair == "XX")
            bytes[i] = 0x00;
        else
            bytes[i] = HexStrToByte(pair);
    }
    return bytes;
}

int TemplateValuePosition(std::string_view tpl) {
    for (std::size_t i = 0; i < 4 && 2 * i + 2 <= tpl.size(); ++i)
        if (tpl.substr(2 * i, 2) == "??") return static_cast<int>(i);
    return -1;
}
