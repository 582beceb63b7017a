// The status line with its coloured dot, the blinking error state, the hint line and the status log.

#include "mainwindow/Main.h"

#include "dialogs/QtPath.h"
#include "dialogs/QtText.h"
#include "mainwindow/ElidedLabel.h"
#include "mainwindow/StatusPanel.h"
#include "model/AtomicFile.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

void TMain::SetStatusMessage(const std::string& msg, TStatusState state, const std::string& hint) {
    std::string line = msg.substr(0, msg.find('\r'));
    std::string detail;
    if (const auto bang = line.find('!'); bang != std::string::npos) {
        detail = line.substr(bang + 1);
        line.erase(bang);
    }
    if (state & ss_done) {
        line = "0|" + line;
    } else if (state & ss_working) {
        line = "1|" + line;
    } else if (state & ss_error) {
        line = "2|" + line;
        Prompts().Beep();
        Timer1->start();
    }
    SetWaitCursor((state & ss_working) != 0);
    FStatusText = line;
    // The log gets the line without its first two characters, which the prefix takes.
    const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
    StatusPanel->SetLine(ShownText(rest));
    if (!hint.empty()) HintLabel->SetLine(ShownText("HINT: " + hint));
    if (!rest.empty()) AddLogLine(detail.empty() ? rest : rest + " - " + detail);
    if (!(state & ss_error)) ProcessMessages();
}

void TMain::SetWaitCursor(bool on) {
    if (on == FWaitCursor) return;
    FWaitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// An empty caption lets the bar show its percentage.
void TMain::SetProgressCaption(const std::string& caption) {
    LMDProgress1->setFormat(caption.empty() ? QStringLiteral("%p%") : ToQ(caption));
}

void TMain::LMDStatusBar1OwnerDrawPanel(QPainter& canvas, const QRect& rect) {
    if (FStatusText.size() < 2 || FStatusText[1] != '|') return;
    canvas.setPen(Qt::black);
    switch (FStatusText[0]) {
    case '0':
        FStatusColour = QColor(0, 255, 64);
        break;
    case '1':
        FStatusColour = QColor(255, 128, 0);
        break;
    case '2':
        FStatusColour = FBlinkOn ? QColor(255, 0, 0) : QColor(0, 0, 0);
        break;
    default:
        break;
    }
    canvas.setBrush(FStatusColour);
    constexpr int D = 12;
    const int height = rect.height();
    const int y = rect.top() + (height - D) / 2;
    // D pixels across, outline included.
    canvas.drawEllipse(QRect(rect.left() + 4, y, D - 1, D - 1));

    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setBackground(palette().button());
    canvas.setPen(Qt::black);
    const QFontMetrics metrics = canvas.fontMetrics();
    const int textTop = rect.top() + (height - metrics.height()) / 2;
    canvas.drawText(QPoint(rect.left() + StatusPanel->TextLeft(), textTop + metrics.ascent()),
                    StatusPanel->ShownLine());
}

void TMain::Timer1Timer() {
    if (FStatusText.empty() || FStatusText[0] != '2') return;
    FBlinkOn = !FBlinkOn;
    StatusPanel->update();
}

void TMain::ClearStatus1Click() {
    ListBox1->clear();
    Timer1->stop();
    SetStatusMessage("", 0, "");
}

// Replaced whole, so a failed write leaves the old file as it was. The lines keep the bytes they
// were logged with, file names included.
void TMain::SaveStatus1Click() {
    if (!Prompts().SaveFileName(StatusSave) || StatusSave.FileName.empty()) return;
    std::string text;
    for (int i = 0; i < ListBox1->count(); ++i)
        text += ListBox1->item(i)->data(LoggedBytesRole).toByteArray().toStdString() + "\r\n";
    WriteFileAtomically(StatusSave.FileName, text);
}

void TMain::StatusSheetShow() {
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(ListBox1->count() - 1);
}
