#include "fuses/BaseFusePage.h"

#include "fuses/ClockSelect.h"
#include "model/Exceptions.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <iterator>
#include <optional>
#include <stdexcept>

namespace {

// Lock modes of LB1 ('T') and LB2 ('U'), in selector order; T '1' with U '0' is none of them.
struct TLockMode {
    const char* Text;
    char T;
    char U;
};

constexpr TLockMode LockModes[] = {
    {"Mode 1 - No Protection", '1', '1'},
    {"Mode 2 - No Further Writes", '0', '1'},
    {"Mode 3 - No Further Reads or Writes", '0', '0'},
};

[[noreturn]] void Abstract() {
    throw std::logic_error("Abstract Error");
}

} // namespace

TBaseFuseForm::TBaseFuseForm(const TFuseFormArgs& args) : QWidget(args.Owner) {
    setWindowTitle("Device Fuses");
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel("Lock bits:", this);
    SecuritySelector = new QComboBox(this);
    SecuritySelector->setObjectName("SecuritySelector");
    for (const TLockMode& mode : LockModes)
        SecuritySelector->addItem(mode.Text);
    SecuritySelector->setCurrentIndex(0);
    row->addWidget(Label1);
    row->addWidget(SecuritySelector, 1);
    page->addLayout(row);
    page->addStretch(1);
}

TBaseFuseForm* TBaseFuseForm::CreateFuseForm(const TFuseFormArgs& args) {
    return new TBaseFuseForm(args);
}

void TBaseFuseForm::SetFuses(const std::string&, const std::string&) {
    Abstract();
}
void TBaseFuseForm::SetExtFuses(const std::string&, const std::string&) {
    Abstract();
}
void TBaseFuseForm::SetHighFuses(const std::string&, const std::string&) {
    Abstract();
}
std::string TBaseFuseForm::GetFuses(TFuseRead) {
    Abstract();
}
std::string TBaseFuseForm::GetExtFuses(TFuseRead) {
    Abstract();
}
std::string TBaseFuseForm::GetHighFuses(TFuseRead) {
    Abstract();
}
void TBaseFuseForm::SetBootSizeItems(const std::string&) {}
void TBaseFuseForm::SetClockSourceItems(const std::string&) {}
void TBaseFuseForm::SetBODLevelItems(const std::string&) {}

void TBaseFuseForm::SetLockBits(const std::string& layout, const std::string& bits) {
    CheckValue("lock bits", layout, bits);
    FLockLayout = layout;
    const char t = LayoutBit(bits, layout, 'T');
    const char u = LayoutBit(bits, layout, 'U');
    for (int mode = 0; mode < static_cast<int>(std::size(LockModes)); ++mode)
        if (LockModes[mode].T == t && LockModes[mode].U == u) SecuritySelector->setCurrentIndex(mode);
}

std::uint8_t TBaseFuseForm::GetLockBits() {
    const int mode = SecuritySelector->currentIndex();
    std::string bits = FLockLayout;
    for (char& c : bits) {
        if (c == 'T')
            c = mode == 0 ? '1' : '0';
        else if (c == 'U')
            c = mode == 2 ? '0' : '1';
    }
    return static_cast<std::uint8_t>(BinStrToInt(bits));
}

void TBaseFuseForm::SetFusesValue(const std::string& bits) {
    SetFuses(FLowLayout, bits);
}
void TBaseFuseForm::SetExtFusesValue(const std::string& bits) {
    SetExtFuses(FExtLayout, bits);
}
void TBaseFuseForm::SetHighFusesValue(const std::string& bits) {
    SetHighFuses(FHighLayout, bits);
}

void TBaseFuseForm::SetLockBitsValue(const std::string& bits, const std::string& readLayout) {
    if (readLayout.empty()) {
        SetLockBits(FLockLayout, bits);
        return;
    }
    const std::string writeLayout = FLockLayout;
    try {
        SetLockBits(readLayout, bits);
    } catch (...) {
        FLockLayout = writeLayout;
        throw;
    }
    FLockLayout = writeLayout;
}

void TBaseFuseForm::CheckValue(std::string_view what, std::string_view layout, std::string_view bits) {
    if (bits.size() == layout.size()) return;
    throw EISPException("The " + std::string(what) + " value \"" + std::string(bits) + "\" has " +
                            std::to_string(bits.size()) + " bits where the device's layout \"" +
                            std::string(layout) + "\" has " + std::to_string(layout.size()) +
                            "; the values shown were kept",
                        "", "");
}

void TBaseFuseForm::TakeClockSource(const QComboBox& list, int selectBits) {
    if (FLowLayout.size() != 8) return;
    const auto low = static_cast<std::uint8_t>(BinStrToInt(GetFuses(ForSaving)));
    if (const std::optional<std::uint8_t> value = WithClockSource(list, selectBits, low))
        SetFuses(FLowLayout, ByteToBinStr(*value));
}
