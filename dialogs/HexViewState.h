#pragma once
// What the hex view shows and how input changes it: cursor, top line, scroll position and the
// pending in-place edit. The widget feeds it keys, characters, clicks and scroll codes and paints
// what it says; it touches the buffer only through THexList (size, byte, status, write).

#include "dialogs/HexGeometry.h"
#include "model/MemoryImage.h"

#include <cstdint>
#include <optional>
#include <string>

enum class THexKey {
    Home,
    End,
    PageUp,
    PageDown,
    Left,
    Right,
    Up,
    Down,
    Tab,
    Enter,
    Escape,
    Backspace,
    Ctrl
};
enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom };

struct THexCell {
    std::int64_t Address;
    bool AsciiSide;
};

class THexViewState {
public:
    // Not owned. Binding a buffer resets the view.
    void SetData(THexList* data);
    THexList* GetData() const { return Data; }
    void SetGeometry(const THexGeometry& geometry, int clientHeight);
    const THexGeometry& Geometry() const { return Geo; }

    void ResetView();
    // Every byte FFh with status normal; a pending edit is cancelled.
    void ClearBuffer();
    // Resolves the pending edit at the current address, then moves and clamps to the buffer.
    void SetCursorPos(std::int64_t address);
    // False when the code changes nothing (thumb tracking, no bytes).
    bool ScrollTo(TScrollCode code, std::int64_t position, bool keep);

    // False when the view does not take the input (no bytes bound, or not a character it uses).
    bool KeyDown(THexKey key, bool ctrl);
    // Typing on either side; refused while read-only.
    bool Char(std::uint8_t code);
    bool LeftClick(int x, int y);

    // A read-only view moves and scrolls but takes no edit; switching it on drops a pending one.
    void SetReadOnly(bool on);
    bool ReadOnly() const { return IsReadOnly; }

    // The cell under a point, as a click would find it; nothing off the cells.
    std::optional<THexCell> CellAt(int x, int y) const;
    // The byte under a point in four notations; empty off the buffer.
    std::string CellHint(int x, int y) const;

    std::int64_t CursorAddress() const { return Cursor; }
    std::int64_t TopLine() const { return Top; }
    int VisibleLast() const { return VL; }
    std::int64_t ScrollPos() const { return Scroll; }
    // The top line that shows the last line at the bottom of the view.
    std::int64_t ScrollMax() const;
    bool Editing() const { return EditMode; }
    bool AsciiSide() const { return Ascii; }
    const std::string& EditBuffer() const { return Pending; }

private:
    bool HasBytes() const { return Data && Data->Size() > 0; }
    void WritePending();
    void MoveTo(std::int64_t address);
    void ShowPendingValue();
    std::int64_t MoveTarget(THexKey key, bool ctrl) const;
    void TabKey(bool ctrl);
    void EditKey(THexKey key);
    void KeyTail();
    bool HexDigit(char digit);
    void AsciiChar(std::uint8_t code);

    THexList* Data = nullptr;
    THexGeometry Geo;
    int VL = 0;
    std::int64_t Cursor = 0;
    std::int64_t Top = 0;
    std::int64_t Scroll = 0;
    bool EditMode = false;
    bool Ascii = false;
    std::string Pending;
    bool IsReadOnly = false;
};
