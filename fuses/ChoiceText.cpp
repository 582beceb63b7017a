#include "fuses/ChoiceText.h"

std::vector<std::string> ChoiceEntries(std::string_view text) {
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        entries.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 2);
    }
    return entries;
}

std::optional<unsigned> ChoiceCode(std::string_view entry) {
    const std::size_t end = entry.find(" : ");
    if (end == 0 || end > 8 || end == std::string_view::npos) return std::nullopt;
    unsigned code = 0;
    for (char c : entry.substr(0, end)) {
        if (c != '0' && c != '1') return std::nullopt;
        code = (code << 1) | (c == '1' ? 1u : 0u);
    }
    return code;
}
