#include "mainwindow/FileBox.h"

#include "dialogs/QtPath.h"
#include "dialogs/QtText.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

#include <optional>
#include <string>
#include <vector>

namespace {

struct TFilterEntry {
    QString Label;
    QStringList Patterns;
};

std::vector<TFilterEntry> FilterEntries(const std::string& filter) {
    const QStringList parts = ToQ(filter).split('|');
    std::vector<TFilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.push_back({parts[i], parts[i + 1].split(';', Qt::SkipEmptyParts)});
    return entries;
}

// "hex" of "*.hex", ".hex" or "hex"; empty where the pattern names no single extension ("*.*").
QString ExtensionOf(QString pattern) {
    pattern = pattern.trimmed();
    if (pattern.startsWith('*')) pattern.remove(0, 1);
    if (pattern.startsWith('.')) pattern.remove(0, 1);
    for (const QChar wild : {QChar('*'), QChar('?'), QChar('['), QChar(' ')})
        if (pattern.contains(wild)) return {};
    return pattern;
}

// One entry in Qt's form: the label followed by its patterns in brackets.
QString QtFilterEntry(const TFilterEntry& entry) {
    return entry.Label + " (" + entry.Patterns.join(' ') + ")";
}

} // namespace

QString QtFilter(const std::string& filter) {
    QStringList entries;
    for (const TFilterEntry& entry : FilterEntries(filter))
        entries << QtFilterEntry(entry);
    return entries.join(";;");
}

TFileBox::TFileBox(const TFileDialog& dialog, AcceptMode mode, QWidget* parent)
    : QFileDialog(parent, ToQ(dialog.Title)) {
    // The labels as stored and the completion of names need Qt's own dialog.
    setOption(DontUseNativeDialog);
    setOption(HideNameFilterDetails);
    setAcceptMode(mode);
    setFileMode(mode == AcceptOpen ? ExistingFile : AnyFile);
    if (!dialog.OverwritePrompt) setOption(DontConfirmOverwrite);
    QStringList filters;
    for (const TFilterEntry& entry : FilterEntries(dialog.Filter)) {
        filters << QtFilterEntry(entry);
        FLabels << entry.Label.simplified();
        FExtensions << (entry.Patterns.isEmpty() ? QString() : ExtensionOf(entry.Patterns.first()));
    }
    for (const QString& extension : ToQ(dialog.DefaultExt).split(';', Qt::SkipEmptyParts))
        if (const QString name = ExtensionOf(extension); !name.isEmpty()) FDefaultExts << name;
    setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        selectNameFilter(filters[dialog.FilterIndex - 1]);
    if (!dialog.FileName.empty()) selectFile(PathToQ(dialog.FileName));
    // The detail view: name, size, type, date.
    if (auto* details = findChild<QTreeView*>()) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QSize TFileBox::OpeningSize(const QRect& available) const {
    const QFontMetrics font = fontMetrics();
    const QSize wanted(130 * font.averageCharWidth(), 28 * font.lineSpacing());
    const QSize room(available.width(), available.height() - 2 * font.height());
    return wanted.expandedTo(minimumSizeHint()).boundedTo(room);
}

int TFileBox::ChosenEntry() const {
    // Qt gives the entry as shown, or whole where it shows it whole.
    const QString chosen = selectedNameFilter();
    qsizetype index = FLabels.indexOf(chosen.simplified());
    if (index < 0) index = nameFilters().indexOf(chosen);
    return static_cast<int>(index) + 1;
}

bool TFileBox::Take(TFileDialog& dialog) const {
    const std::optional<std::string> name = PathFromQ(selectedFiles().value(0));
    if (!name) return false;
    dialog.FileName = *name;
    dialog.FilterIndex = ChosenEntry();
    return true;
}

QStringList TFileBox::Completions() const {
    QStringList completions;
    const int entry = ChosenEntry();
    if (entry >= 1 && !FExtensions[entry - 1].isEmpty()) completions << FExtensions[entry - 1];
    for (const QString& extension : FDefaultExts)
        if (!completions.contains(extension)) completions << extension;
    return completions;
}

void TFileBox::accept() {
    // The user stays in the dialog and can choose again.
    for (const QString& chosen : selectedFiles()) {
        if (!PathFromQ(chosen)) {
            QMessageBox::warning(this, windowTitle(), PathRefusal(chosen));
            return;
        }
    }
    const QStringList completions = Completions();
    if (acceptMode() == AcceptSave) {
        // Qt adds it before it asks about overwriting, so the question names the file written.
        setDefaultSuffix(completions.value(0));
    } else if (const QStringList chosen = selectedFiles(); chosen.size() == 1) {
        const QFileInfo typed(chosen.first());
        if (!typed.fileName().contains('.') && !typed.exists()) {
            for (const QString& extension : completions) {
                const QString candidate = typed.filePath() + '.' + extension;
                if (QFileInfo(candidate).isFile()) {
                    selectFile(candidate);
                    break;
                }
            }
        }
    }
    QFileDialog::accept();
}
