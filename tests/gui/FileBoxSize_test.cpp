// The file dialogs open at a size that shows whole columns on the screen in use, and at the size the
// user gave them once they have had one.

#include "FontScope.h"
#include "OffscreenScreens.h"
#include "TempFolder.h"

#include "mainwindow/FileBox.h"
#include "mainwindow/QtPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TFileDialog LoadFlash() {
    TFileDialog dialog;
    dialog.Title = "Load Flash";
    dialog.Filter = "Flash|*.hex;*.s90";
    return dialog;
}

// The size of the next file dialog once it is shown; `then` may resize it before it is cancelled.
void WhenShown(QSize& seen, QSize then = {}) {
    QTimer::singleShot(0, [&seen, then] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->size();
        if (then.isValid()) box->resize(then);
        box->reject();
    });
}

using FileBoxSize = TempFolderTest;

} // namespace

// A name of forty characters, a size in bytes and one in MiB, and the dates: sizes, types and dates
// show whole in the detail view, on a laptop and a netbook screen, at the default font and a larger
// one; the names too where the screen is wide enough for them.
TEST_F(FileBoxSize, EachColumnShowsWholeOnTheScreenInUse) {
    WriteText(PathOf("small.hex"), std::string(270, 'x'));
    WriteText(PathOf("firmware for the production board v2.hex"), std::string(1500000, 'x'));
    const struct {
        QRect screen;
        double scale;
        bool namesWhole;
    } cases[] = {
        {LaptopScreen, FontScales[0], true},
        {LaptopScreen, FontScales[1], true},
        {NetbookScreen, FontScales[0], true},
        {NetbookScreen, FontScales[1], false},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.screen.width()) + " at " + std::to_string(c.scale);
        const TFontScope font(c.scale);
        TFileBox box(LoadFlash(), QFileDialog::AcceptOpen);
        box.setDirectory(QString::fromStdString(Folder));
        box.move(c.screen.topLeft());
        box.resize(box.OpeningSize(c.screen));
        box.show();
        ASSERT_EQ(box.screen()->availableGeometry(), c.screen) << what;
        EXPECT_LE(box.width(), c.screen.width()) << what;
        EXPECT_LE(box.height() + 2 * box.fontMetrics().height(), c.screen.height()) << what;

        auto* details = box.findChild<QTreeView*>();
        ASSERT_NE(details, nullptr);
        const QAbstractItemModel& files = *details->model();
        const QModelIndex folder = details->rootIndex();
        // The two files; Qt's own settings folder may join them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return files.rowCount(folder) >= 2; })) << what;
        QCoreApplication::processEvents();
        const QHeaderView& header = *details->header();
        // The icon before a name and the margins inside a cell.
        const int icon = details->iconSize().width() + 2 * box.style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        for (int row = 0; row < files.rowCount(folder); ++row) {
            for (int column = c.namesWhole ? 0 : 1; column < header.count(); ++column) {
                const QString text = files.index(row, column, folder).data().toString();
                const int needed = details->fontMetrics().horizontalAdvance(text) + (column == 0 ? icon : 0);
                EXPECT_GE(header.sectionSize(column), needed) << what << ": " << text.toStdString();
                EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column),
                          details->viewport()->width())
                    << what << ": " << text.toStdString();
            }
        }
    }
}

TEST(FileBoxPrompts, TheSizeTheUserGaveIsKeptForTheNextDialog) {
    TQtPrompts prompts;
    TFileDialog dialog = LoadFlash();
    const QSize designed =
        TFileBox(dialog, QFileDialog::AcceptOpen).OpeningSize(QGuiApplication::primaryScreen()->availableGeometry());
    const QSize given(designed.width() - 100, designed.height() - 50);
    QSize first, second, third;
    WhenShown(first, given);
    EXPECT_FALSE(prompts.OpenFileName(dialog));
    WhenShown(second);
    EXPECT_FALSE(prompts.SaveFileName(dialog));
    WhenShown(third);
    EXPECT_FALSE(prompts.OpenFileName(dialog));
    EXPECT_EQ(first, designed);
    EXPECT_EQ(second, given);
    EXPECT_EQ(third, given);
}
