#pragma once
// Base of the fuse and lock-bit pages. The window moves values between a page, the programmer and
// the project file as strings of '0'/'1' (bit 7 first, '0' = programmed), each read against the
// layout the page was last given for that byte. The base itself shows only the lock mode of LB1 ('T')
// and LB2 ('U'); pages of the device families add the fuse controls.

#include "fuses/FuseQuestions.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;

// What a page is created with. The owner destroys the page; the questions outlive it.
struct TFuseFormArgs {
    QWidget* Owner;
    TFuseQuestions& Questions;
    // The name of the device the programmer was given before the page; some pages word their
    // choices by it.
    std::string DeviceName = {};
};

// Why the window reads a fuse value. Only programming confirms dangerous fuses, and only while the
// window's Fuse Warnings are on; a read for a project file returns the user's choice untouched.
struct TFuseRead {
    bool Programming;
    bool FuseWarnings;
};
inline constexpr TFuseRead ForSaving{false, false};
constexpr TFuseRead ForProgramming(bool fuseWarnings) {
    return {true, fuseWarnings};
}

class TBaseFuseForm : public QWidget {
    Q_OBJECT

public:
    explicit TBaseFuseForm(const TFuseFormArgs& args);

    // A page of this class, owned by args.Owner.
    static TBaseFuseForm* CreateFuseForm(const TFuseFormArgs& args);

    // Each Set stores the layout for its byte and shows the value. A value whose length differs from
    // its layout is refused with EISPException before anything changes. The fuse-byte operations
    // are left to the pages whose devices have that byte; here they raise std::logic_error.
    virtual void SetFuses(const std::string& layout, const std::string& bits);
    virtual void SetExtFuses(const std::string& layout, const std::string& bits);
    virtual void SetHighFuses(const std::string& layout, const std::string& bits);
    virtual void SetLockBits(const std::string& layout, const std::string& bits);
    // The stored layout with every letter the page handles replaced from its controls.
    virtual std::string GetFuses(TFuseRead read);
    virtual std::string GetExtFuses(TFuseRead read);
    virtual std::string GetHighFuses(TFuseRead read);
    // The complete lock byte to program, the layout's fixed bits included.
    virtual std::uint8_t GetLockBits();
    // A non-empty text (lines joined by CR LF) replaces the entries of the page's list; here nothing.
    virtual void SetBootSizeItems(const std::string& text);
    virtual void SetClockSourceItems(const std::string& text);
    virtual void SetBODLevelItems(const std::string& text);

    // Values read from a chip or a project, shown with the stored layouts.
    void SetFusesValue(const std::string& bits);
    void SetExtFusesValue(const std::string& bits);
    void SetHighFusesValue(const std::string& bits);
    // A non-empty read layout interprets bits for this call only; later reads keep the write layout.
    void SetLockBitsValue(const std::string& bits, const std::string& readLayout);

    const std::string& LowLayout() const { return FLowLayout; }
    const std::string& ExtLayout() const { return FExtLayout; }
    const std::string& HighLayout() const { return FHighLayout; }
    const std::string& LockLayout() const { return FLockLayout; }

    QLabel* Label1;
    QComboBox* SecuritySelector;

protected:
    // Refuses a value that does not fit its layout; `what` names the byte in the message.
    static void CheckValue(std::string_view what, std::string_view layout, std::string_view bits);
    // The user picked an entry of the clock-source list: the lowest selectBits bits of the low fuse
    // take its code. Nothing changes before a low fuse is shown or when the entry names no code.
    void TakeClockSource(const QComboBox& list, int selectBits);

    std::string FLowLayout;
    std::string FExtLayout;
    std::string FHighLayout;
    std::string FLockLayout;
};
