#include "dialogs/HexViewState.h"

#include "model/HexConversions.h"

#include <algorithm>

void THexViewState::SetData(THexList* data) {
    Data = data;
    if (Data) ResetView();
}

void THexViewState::SetGeometry(const THexGeometry& geometry, int clientHeight) {
    Geo = geometry;
    VL = Geo.VisibleLast(clientHeight);
    Scroll = std::clamp<std::int64_t>(Scroll, 0, ScrollMax());
    Top = std::clamp<std::int64_t>(Top, 0, ScrollMax());
}

std::int64_t THexViewState::ScrollMax() const {
    if (!HasBytes()) return 0;
    const std::int64_t lastLine = (std::int64_t{Data->Size()} - 1) / 16;
    return std::max<std::int64_t>(0, lastLine - VL);
}

void THexViewState::ResetView() {
    Cursor = 0;
    Top = 0;
    Scroll = 0;
    EditMode = false;
    Pending.clear();
}

void THexViewState::ClearBuffer() {
    if (Data) Data->Clear();
    if (EditMode) {
        EditMode = false;
        Pending.clear();
    }
}

void THexViewState::WritePending() {
    const auto address = static_cast<std::uint32_t>(Cursor);
    Data->SetValue(address, HexStrToByte(Pending));
    Data->SetStatus(address, ps_normal);
    EditMode = false;
    Pending.clear();
}

void THexViewState::MoveTo(std::int64_t address) {
    if (EditMode && !Ascii) {
        // Two digits are a whole byte; one digit is dropped and edit mode stays on.
        if (Pending.size() == 2) WritePending();
    } else if (EditMode) {
        EditMode = false;
    }
    Pending.clear();
    const std::int64_t last = Data ? std::int64_t{Data->Size()} - 1 : 0;
    Cursor = std::max<std::int64_t>(0, std::min(address, last));
}

void THexViewState::SetCursorPos(std::int64_t address) {
    MoveTo(address);
    ShowPendingValue();
}

// An edit on the hex side with nothing typed shows the cell's current value, so that a move writes
// it back. Decided here, after each input, and never by painting.
void THexViewState::ShowPendingValue() {
    if (EditMode && !Ascii && Pending.empty() && HasBytes())
        Pending = IntToHex(Data->GetValue(static_cast<std::uint32_t>(Cursor)), 2);
}

bool THexViewState::ScrollTo(TScrollCode code, std::int64_t position, bool keep) {
    if (!HasBytes()) return false;
    std::int64_t p = Scroll;
    switch (code) {
    case TScrollCode::LineUp:
        p -= 1;
        break;
    case TScrollCode::LineDown:
        p += 1;
        break;
    case TScrollCode::PageUp:
        p -= VL;
        break;
    case TScrollCode::PageDown:
        p += VL;
        break;
    case TScrollCode::ThumbPosition:
        p = position;
        break;
    case TScrollCode::Top:
        p = 0;
        break;
    case TScrollCode::Bottom:
        p = ScrollMax();
        break;
    case TScrollCode::ThumbTrack:
        return false;
    }
    Scroll = std::clamp<std::int64_t>(p, 0, ScrollMax());
    if (!keep) {
        Top = Scroll;
        const std::int64_t line = Cursor / 16;
        // A cursor still in view stays where it is, also on the last line shown.
        if (line < Top)
            MoveTo(Top * 16);
        else if (line > Top + VL)
            MoveTo((Top + VL) * 16);
    }
    ShowPendingValue();
    return true;
}

// Cursor keys: where the cursor goes.
std::int64_t THexViewState::MoveTarget(THexKey key, bool ctrl) const {
    switch (key) {
    case THexKey::Home:
        return ctrl ? 0 : Cursor & ~std::int64_t{0x0F};
    case THexKey::End:
        return ctrl ? std::int64_t{Data->Size()} - 1 : Cursor | 0x0F;
    case THexKey::PageUp:
        return ctrl ? Top * 16 : Cursor - 16 * VL;
    case THexKey::PageDown:
        return ctrl ? (Top + VL) * 16 : Cursor + 16 * VL;
    case THexKey::Left:
        return Cursor - 1;
    case THexKey::Right:
        return Cursor + 1;
    case THexKey::Up:
        return Cursor - 16;
    case THexKey::Down:
        return Cursor + 16;
    default:
        return Cursor;
    }
}

void THexViewState::TabKey(bool ctrl) {
    Pending.clear();
    if (ctrl)
        EditMode = false;
    else
        Ascii = !Ascii;
}

// Enter, Esc and Backspace act on the pending edit only.
void THexViewState::EditKey(THexKey key) {
    if (!EditMode) return;
    switch (key) {
    case THexKey::Enter:
        if (Pending.size() == 2) WritePending();
        break;
    case THexKey::Escape:
        EditMode = false;
        Pending.clear();
        break;
    case THexKey::Backspace:
        if (!Ascii && Pending.size() == 2)
            Pending.resize(1);
        else
            Pending.clear();
        break;
    default:
        break;
    }
}

// After every handled key: keep the cursor's line in view, resolve what is pending, follow with the thumb.
// The top line keeps the scroll bar's limit, so near the end the cursor's line shows further down.
void THexViewState::KeyTail() {
    if (Top * 16 > Cursor || Cursor > (VL + Top) * 16) Top = std::min(Cursor / 16, ScrollMax());
    MoveTo(Cursor);
    Scroll = std::min(Cursor / 16, ScrollMax());
    ShowPendingValue();
}

bool THexViewState::KeyDown(THexKey key, bool ctrl) {
    if (!HasBytes()) return false;
    switch (key) {
    case THexKey::Up:
    case THexKey::Down:
        if (ctrl) {
            ScrollTo(TScrollCode::ThumbPosition, Top + (key == THexKey::Up ? -1 : 1), false);
            break;
        }
        MoveTo(MoveTarget(key, ctrl));
        break;
    case THexKey::Home:
    case THexKey::End:
    case THexKey::PageUp:
    case THexKey::PageDown:
    case THexKey::Left:
    case THexKey::Right:
        MoveTo(MoveTarget(key, ctrl));
        break;
    case THexKey::Tab:
        TabKey(ctrl);
        break;
    case THexKey::Enter:
    case THexKey::Escape:
    case THexKey::Backspace:
        EditKey(key);
        break;
    case THexKey::Ctrl:
        break;
    }
    KeyTail();
    return true;
}

void THexViewState::AsciiChar(std::uint8_t code) {
    const auto address = static_cast<std::uint32_t>(Cursor);
    Data->SetValue(address, code);
    Data->SetStatus(address, ps_normal);
    EditMode = false;
    Pending.clear();
    MoveTo(Cursor + 1);
}

bool THexViewState::HexDigit(char digit) {
    digit = AsciiUpper(digit);
    if (!((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'))) return false;
    if (Pending.size() == 1) {
        Pending += digit;
        WritePending();
        MoveTo(Cursor + 1);
    } else {
        // A first digit, or typing over the shown value.
        EditMode = true;
        Pending.assign(1, digit);
    }
    return true;
}

void THexViewState::SetReadOnly(bool on) {
    IsReadOnly = on;
    if (!on) return;
    EditMode = false;
    Pending.clear();
}

bool THexViewState::Char(std::uint8_t code) {
    if (!HasBytes() || IsReadOnly || code < 0x20) return false;
    if (Ascii)
        AsciiChar(code);
    else if (!HexDigit(static_cast<char>(code)))
        return false;
    ShowPendingValue();
    return true;
}

namespace {

// Column on the hex side, row, and column on the character side of a point; truncated toward zero.
struct THitGrid {
    int c, r, k;
    bool onHex, onAscii;
};

THitGrid Grid(const THexGeometry& g, int x, int y) {
    const int x0 = g.HexStart();
    const int c = (x - x0) / (3 * g.CharWidth);
    const int r = (y - THexGeometry::Margin) / g.LineHeight;
    const int k = (x - x0 - 48 * g.CharWidth) / g.CharWidth;
    return {c, r, k, x > x0 && c <= 15 && y > THexGeometry::Margin, c > 15 && k < 16};
}

} // namespace

bool THexViewState::LeftClick(int x, int y) {
    if (!HasBytes()) return false;
    // A pending edit is dropped, not written.
    EditMode = false;
    Pending.clear();
    const THitGrid hit = Grid(Geo, x, y);
    if (hit.onHex) {
        MoveTo(Top * 16 + hit.r * 16 + hit.c);
        Ascii = false;
    }
    if (hit.c > 15) {
        Ascii = true;
        if (hit.k < 16) MoveTo(Top * 16 + hit.r * 16 + hit.k);
    }
    EditMode = true;
    ShowPendingValue();
    return true;
}

std::optional<THexCell> THexViewState::CellAt(int x, int y) const {
    const THitGrid hit = Grid(Geo, x, y);
    if (hit.onHex) return THexCell{Top * 16 + hit.r * 16 + hit.c, false};
    if (hit.onAscii) return THexCell{Top * 16 + hit.r * 16 + hit.k, true};
    return std::nullopt;
}

std::string THexViewState::CellHint(int x, int y) const {
    if (!Data) return "";
    const std::optional<THexCell> cell = CellAt(x, y);
    if (!cell || cell->Address < 0 || cell->Address >= std::int64_t{Data->Size()}) return "";
    const auto address = static_cast<std::uint32_t>(cell->Address);
    const std::uint8_t b = Data->GetValue(address);
    const std::string bits = ByteToBinStr(b);
    return "Address : 0x" + IntToHex(address, 8) + (cell->AsciiSide ? "\r\n" : "\r") + "Hex Data: 0x" +
           IntToHex(b, 2) + "\r" + "Dec Data: " + std::to_string(b) + "\r" +
           "Bin Data: " + bits.substr(0, 4) + " " + bits.substr(4) + "\r" +
           "As Ascii: " + static_cast<char>(b);
}
