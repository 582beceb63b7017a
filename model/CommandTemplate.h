#pragma once
// Serial-programming instruction templates: eight characters read as four pairs, first pair first.
// "XX" is a byte the data sheets leave don't care or print as $00, and sends 00h, a value every part
// accepts there; "??" is the value byte (written, or in a read template the reply that is kept, FFh
// being sent); any other pair is sent as the byte it spells (either case; not hex gives 00h).

#include <array>
#include <cstdint>
#include <string_view>

using TInstruction = std::array<std::uint8_t, 4>;

// The four bytes to send; value goes where "??" stands (pass FFh for a read). Missing pairs are 00h.
TInstruction TemplateBytes(std::string_view tpl, std::uint8_t value);
// Index 0..3 of the first "??" pair; -1 when the template has none.
int TemplateValuePosition(std::string_view tpl);
