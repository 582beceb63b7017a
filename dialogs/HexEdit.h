#pragma once
// One-line edit of a non-negative whole number in one of four radixes, optionally kept within a
// range. Every change the user makes (typing, Backspace, Delete, paste, cut, drops) is judged by
// the text it would leave, before the edit takes it; refused input is dropped without a sound.
// Losing the focus rewrites the text in its canonical form.

#include <QLineEdit>

#include <cstdint>
#include <string>

// Radixes 16, 10, 8 and 2, in this order.
enum TEditBase : std::uint8_t { ebHex, ebDec, ebOct, ebBin };

class THexEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit THexEdit(QWidget* parent = nullptr);

    // The text parsed in the radix; the empty text reads 0. All 32 bits are kept.
    std::uint32_t GetValue() const;
    // Clamped to the range when Validate is on, then shown in canonical form.
    void SetValue(std::uint32_t value);

    TEditBase GetNumBase() const { return NumBase; }
    // Keeps the number and shows it in the new radix.
    void SetNumBase(TEditBase base);

    std::int32_t GetMinValue() const { return MinValue; }
    std::int32_t GetMaxValue() const { return MaxValue; }
    // A negative bound is stored as 0; the text is clamped at once.
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);

    bool GetValidate() const { return Validate; }
    void SetValidate(bool on);

    // A typed character, already upper case, or Backspace (8): whether the text it leaves is valid.
    bool IsValidChar(char key) const;
    // Digits of the radix only ('A'-'F' upper case), at most 32 bits, and within the range when
    // Validate is on. The empty text counts as 0.
    bool IsValidText(const std::string& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::uint32_t Clamp(std::uint32_t value) const;

    std::int32_t MinValue = 0;
    std::int32_t MaxValue = 0;
    bool Validate = false;
    TEditBase NumBase = ebHex;
};
