#include "dialogs/HexEdit.h"

#include "dialogs/QtText.h"
#include "model/HexConversions.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include <optional>

namespace {

constexpr std::uint8_t Radix[] = {16, 10, 8, 2};

// Digits of the radix, upper case only; nothing when a character is not one or the number needs
// more than 32 bits.
std::optional<std::uint32_t> ParseDigits(const std::string& text, unsigned radix) {
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string FormatDigits(std::uint32_t value, unsigned radix) {
    std::string text;
    do {
        const auto digit = static_cast<char>(value % radix);
        text.insert(text.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10));
        value /= radix;
    } while (value != 0);
    return text;
}

// Judges every change the line edit makes on the user's behalf by the text it would leave.
class TCandidateCheck : public QValidator {
public:
    explicit TCandidateCheck(THexEdit* edit) : QValidator(edit), Edit(edit) {}
    State validate(QString& input, int&) const override {
        return Edit->IsValidText(FromQ(input)) ? Acceptable : Invalid;
    }

private:
    const THexEdit* Edit;
};

} // namespace

THexEdit::THexEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new TCandidateCheck(this));
    SetValue(0);
}

std::uint32_t THexEdit::GetValue() const {
    return ParseDigits(FromQ(text()), Radix[NumBase]).value_or(0);
}

void THexEdit::SetValue(std::uint32_t value) {
    setText(ToQ(FormatDigits(Clamp(value), Radix[NumBase])));
}

void THexEdit::SetNumBase(TEditBase base) {
    const std::uint32_t value = GetValue();
    NumBase = base;
    SetValue(value);
}

void THexEdit::SetMinValue(std::int32_t value) {
    MinValue = value < 0 ? 0 : value;
    SetValue(GetValue());
}

void THexEdit::SetMaxValue(std::int32_t value) {
    MaxValue = value < 0 ? 0 : value;
    SetValue(GetValue());
}

void THexEdit::SetValidate(bool on) {
    Validate = on;
    SetValue(GetValue());
}

std::uint32_t THexEdit::Clamp(std::uint32_t value) const {
    if (!Validate) return value;
    if (value < static_cast<std::uint32_t>(MinValue)) return static_cast<std::uint32_t>(MinValue);
    if (value > static_cast<std::uint32_t>(MaxValue)) return static_cast<std::uint32_t>(MaxValue);
    return value;
}

bool THexEdit::IsValidText(const std::string& text) const {
    const std::optional<std::uint32_t> value = ParseDigits(text, Radix[NumBase]);
    if (!value) return false;
    return !Validate ||
           (*value >= static_cast<std::uint32_t>(MinValue) && *value <= static_cast<std::uint32_t>(MaxValue));
}

bool THexEdit::IsValidChar(char key) const {
    const std::string current = FromQ(text());
    const auto selLength = static_cast<std::size_t>(selectedText().size());
    const auto selStart = static_cast<std::size_t>(selLength ? selectionStart() : cursorPosition());
    const std::string before = current.substr(0, selStart);
    const std::string after = current.substr(selStart + selLength);
    if (key == '\b') {
        if (selLength) return IsValidText(before + after);
        return IsValidText(current.substr(0, selStart ? selStart - 1 : 0) + current.substr(selStart));
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'F')) return IsValidText(before + key + after);
    return false;
}

void THexEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool chorded = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool backspace = event->key() == Qt::Key_Backspace;
    const bool printable = typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() != 0x7F;
    if (chorded || !(backspace || printable)) {
        // Enter, Escape, navigation, shortcuts: the line edit acts on them, and any change they
        // make passes the candidate check.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char key = backspace ? '\b' : AsciiUpper(typed[0].toLatin1());
    if (typed[0].unicode() > 0xFF || !IsValidChar(key)) {
        event->accept();
        return;
    }
    QKeyEvent upper(event->type(), event->key(), event->modifiers(),
                    backspace ? typed : ToQ(std::string(1, key)), event->isAutoRepeat(),
                    static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&upper);
    event->setAccepted(upper.isAccepted());
}

void THexEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A pop-up menu or another window taking the focus leaves the caret where the user put it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        SetValue(GetValue());
}
