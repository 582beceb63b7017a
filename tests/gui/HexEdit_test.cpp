#include "dialogs/HexEdit.h"

#include "dialogs/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum TInput {
    inType,
    inBackspace,
    inDelete,
    inWordBackspace,
    inPaste,
    inShiftInsert,
    inCut,
    inShiftDelete,
    inDrop
};

struct TEditCase {
    TEditBase base;
    bool validate;
    std::int32_t min, max;
    const char* text;
    int selStart, selLength; // selLength 0: caret at selStart
    TInput input;
    const char* arg; // typed keys, clipboard text or dropped text
    const char* expectText;
    std::uint32_t expectValue;
};

void Apply(THexEdit& edit, const TEditCase& c) {
    switch (c.input) {
    case inType:
        QTest::keyClicks(&edit, c.arg);
        break;
    case inBackspace:
        QTest::keyClick(&edit, Qt::Key_Backspace);
        break;
    case inDelete:
        QTest::keyClick(&edit, Qt::Key_Delete);
        break;
    case inWordBackspace:
        QTest::keyClick(&edit, Qt::Key_Backspace, Qt::ControlModifier);
        break;
    case inPaste:
        QGuiApplication::clipboard()->setText(ToQ(c.arg));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case inShiftInsert:
        QGuiApplication::clipboard()->setText(ToQ(c.arg));
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case inCut:
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        break;
    case inShiftDelete:
        QTest::keyClick(&edit, Qt::Key_Delete, Qt::ShiftModifier);
        break;
    case inDrop: {
        QMimeData mime;
        mime.setText(ToQ(c.arg));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(QPointF(edit.width() - 1, edit.height() / 2), Qt::CopyAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        break;
    }
    }
}

} // namespace

TEST(HexEdit, EditsAreJudgedByTheTextTheyLeave) {
    const TEditCase cases[] = {
        // Typing: upper-cased, digits of the radix only, within the range, within 32 bits.
        {ebHex, false, 0, 0, "1F", 2, 0, inType, "a", "1FA", 0x1FA},
        {ebHex, false, 0, 0, "1", 0, 1, inType, "g -x", "1", 1},
        {ebOct, false, 0, 0, "7", 1, 0, inType, "8", "7", 7},
        {ebBin, false, 0, 0, "1", 1, 0, inType, "201", "101", 5},
        {ebDec, true, 0, 255, "25", 2, 0, inType, "6", "25", 25},
        {ebDec, true, 0, 255, "25", 2, 0, inType, "5", "255", 255},
        {ebDec, true, 0, 255, "25", 0, 2, inType, "3", "3", 3},
        {ebHex, false, 0, 0, "0", 0, 1, inType, "FFFFFFFF", "FFFFFFFF", 0xFFFFFFFF},
        {ebHex, false, 0, 0, "FFFFFFFF", 8, 0, inType, "0", "FFFFFFFF", 0xFFFFFFFF},
        {ebDec, false, 0, 0, "429496729", 9, 0, inType, "6", "429496729", 429496729},
        {ebDec, false, 0, 0, "429496729", 9, 0, inType, "5", "4294967295", 0xFFFFFFFF},
        // Backspace and Delete, with and without a selection.
        {ebDec, false, 0, 0, "123", 1, 0, inBackspace, "", "23", 23},
        {ebDec, true, 100, 999, "123", 1, 0, inBackspace, "", "123", 123},
        {ebDec, true, 100, 999, "123", 0, 0, inBackspace, "", "123", 123},
        {ebDec, true, 1, 999, "123", 1, 2, inBackspace, "", "1", 1},
        {ebDec, true, 100, 999, "123", 1, 2, inBackspace, "", "123", 123},
        {ebDec, false, 0, 0, "123", 0, 0, inDelete, "", "23", 23},
        {ebDec, true, 100, 999, "123", 0, 0, inDelete, "", "123", 123},
        {ebDec, true, 100, 999, "123", 3, 0, inWordBackspace, "", "123", 123},
        // Paste: the text that would result, the selection replaced.
        {ebHex, true, 0, 0xFF, "1", 0, 1, inPaste, "FF", "FF", 0xFF},
        {ebHex, true, 0, 0xFF, "1", 1, 0, inPaste, "FF", "1", 1},
        {ebHex, false, 0, 0, "1", 0, 1, inPaste, "ff", "1", 1},
        {ebHex, false, 0, 0, "1", 1, 0, inShiftInsert, "2A", "12A", 0x12A},
        {ebBin, false, 0, 0, "1", 1, 0, inShiftInsert, "12", "1", 1},
        // Cut.
        {ebDec, false, 0, 0, "123", 0, 1, inCut, "", "23", 23},
        {ebDec, true, 100, 999, "123", 0, 1, inCut, "", "123", 123},
        {ebDec, true, 100, 999, "123", 2, 1, inShiftDelete, "", "123", 123},
        // Drops at the end of the text.
        {ebDec, true, 0, 255, "12", 2, 0, inDrop, "9", "129", 129},
        {ebDec, true, 0, 255, "12", 2, 0, inDrop, "99", "12", 12},
    };
    for (const TEditCase& c : cases) {
        THexEdit edit;
        edit.SetNumBase(c.base);
        edit.SetMaxValue(c.max);
        edit.SetMinValue(c.min);
        edit.SetValidate(c.validate);
        edit.setText(c.text);
        if (c.selLength)
            edit.setSelection(c.selStart, c.selLength);
        else
            edit.setCursorPosition(c.selStart);
        Apply(edit, c);
        const std::string where =
            std::string(c.text) + " <- " + c.arg + " (input " + std::to_string(c.input) + ")";
        EXPECT_EQ(FromQ(edit.text()), c.expectText) << where;
        EXPECT_EQ(edit.GetValue(), c.expectValue) << where;
    }
}

TEST(HexEdit, RefusedInputChangesNothingTheProgramCanSee) {
    THexEdit edit;
    edit.setText("12");
    QSignalSpy edited(&edit, &QLineEdit::textEdited);
    QGuiApplication::clipboard()->setText("xyz");
    edit.paste();
    QTest::keyClicks(&edit, "z!");
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(FromQ(edit.text()), "12");
}

TEST(HexEdit, PropertiesRewriteTheTextAtOnce) {
    THexEdit edit;
    EXPECT_EQ(FromQ(edit.text()), "0");
    EXPECT_EQ(edit.GetNumBase(), ebHex);

    edit.setText("FF");
    edit.SetNumBase(ebBin);
    EXPECT_EQ(FromQ(edit.text()), "11111111");
    edit.SetNumBase(ebDec);
    EXPECT_EQ(FromQ(edit.text()), "255");
    edit.SetNumBase(ebOct);
    EXPECT_EQ(FromQ(edit.text()), "377");

    edit.SetNumBase(ebHex);
    edit.SetMaxValue(20);
    edit.SetMinValue(10);
    edit.SetValidate(true);
    EXPECT_EQ(FromQ(edit.text()), "14");
    edit.SetValue(3);
    EXPECT_EQ(FromQ(edit.text()), "A");
    edit.SetValue(99);
    EXPECT_EQ(FromQ(edit.text()), "14");
    edit.SetMaxValue(16);
    EXPECT_EQ(FromQ(edit.text()), "10");

    edit.SetMaxValue(-1);
    EXPECT_EQ(edit.GetMaxValue(), 0);
    edit.SetMinValue(-7);
    EXPECT_EQ(edit.GetMinValue(), 0);
    EXPECT_EQ(FromQ(edit.text()), "0");
}

TEST(HexEdit, ValuesOfThe32ndBitStayUnsigned) {
    THexEdit edit;
    edit.SetValue(0x80000000u);
    EXPECT_EQ(FromQ(edit.text()), "80000000");
    EXPECT_EQ(edit.GetValue(), 0x80000000u);
    edit.SetNumBase(ebDec);
    EXPECT_EQ(FromQ(edit.text()), "2147483648");
}

TEST(HexEdit, LosingTheFocusWritesTheCanonicalText) {
    struct Case {
        bool validate;
        const char* text;
        Qt::FocusReason reason;
        const char* expect;
    };
    const Case cases[] = {
        {false, "0012", Qt::TabFocusReason, "12"},
        {false, "", Qt::MouseFocusReason, "0"},
        {false, "FFFFFFFF", Qt::TabFocusReason, "FFFFFFFF"},
        {true, "3", Qt::OtherFocusReason, "A"},
        // A pop-up menu over the edit is not leaving it.
        {false, "0012", Qt::PopupFocusReason, "0012"},
    };
    for (const Case& c : cases) {
        THexEdit edit;
        edit.SetMaxValue(20);
        edit.SetMinValue(10);
        edit.SetValidate(c.validate);
        edit.setText(c.text);
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(&edit, &out);
        EXPECT_EQ(FromQ(edit.text()), c.expect) << c.text;
    }
}
