// Buffer files and views: loading, reloading, saving and clearing the project's two images, the
// pages that show them and the caption that names their file.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "dialogs/QtPath.h"
#include "formats/FileLoader.h"
#include "formats/TextFile.h"
#include "model/Device.h"

#include <QFontMetrics>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

namespace {

// The shortened path of the caption fits this width in the window's font.
constexpr int CaptionPathWidth = 260;

// "*.*" lists only names with a dot here; Auto-detect is meant to list every file.
const char* const LoadFilter =
    "Auto-detect (*.*)|*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|Motorola (*.s)|*.s";

struct TSaveFormat {
    const char* Label;
    const char* Pattern;
    int FileType;
};

// The save dialog's entries in order, each with the format its label names; the dialog's filter
// index counts from 1.
constexpr TSaveFormat SaveFormats[] = {
    {"Intel Hex (*hex)", "*.hex", ft_intel_mds},
    {"Intel Hex - Full listing (*.hex)", "*.hex", ft_intel_hex32},
    {"Motorola (*.s)", "*.s", ft_motorola_exorciser},
    {"Extended Tektronix (*.tek)", "*.tek", ft_ext_tektronix},
    {"Tektronix (*.tek", "*.tek", ft_tektronix},
    {"Atmel Generic 16-bit (*.hex)", "*.hex", ft_atmel_generic16},
    {"Atmel Generic 8-bit (*.hex)", "*.hex", ft_atmel_generic8},
    {"Binary (*.bin)", "*.bin", ft_binary},
};

std::string SaveFilter() {
    std::string filter;
    for (const TSaveFormat& format : SaveFormats) {
        if (!filter.empty()) filter += '|';
        filter += std::string(format.Label) + '|' + format.Pattern;
    }
    return filter;
}

// The format of a save dialog entry; none for an index outside the list.
const TSaveFormat* SaveFormatAt(int filterIndex) {
    if (filterIndex < 1 || filterIndex > static_cast<int>(std::size(SaveFormats))) return nullptr;
    return &SaveFormats[filterIndex - 1];
}

// Middle ellipsis as three dots, since the caption is a byte string; the dots are wider than the
// ellipsis character, so Qt shortens to a width that leaves room for the difference. The shortened
// caption keeps the path's own bytes on either side of the dots.
std::string ShortenedPath(const std::string& path, const QFont& font) {
    const QFontMetrics metrics(font);
    const QChar ellipsis(0x2026);
    const int extra = std::max(0, metrics.horizontalAdvance("...") - metrics.horizontalAdvance(ellipsis));
    const QString shown = ShownText(path);
    const QString text = metrics.elidedText(shown, Qt::ElideMiddle, CaptionPathWidth - extra);
    if (text == shown) return path;
    // The path may hold an ellipsis of its own: Qt's is the one with the path's head before it and
    // its tail after it.
    for (qsizetype at = text.indexOf(ellipsis); at >= 0; at = text.indexOf(ellipsis, at + 1)) {
        const qsizetype tail = text.size() - at - 1;
        if (shown.startsWith(text.left(at)) && shown.endsWith(text.right(tail)))
            return ShownCut(path, at, tail, "...");
    }
    return path;
}

bool HasMemory(const TPiroxProject* project, int TDevice::*size) {
    return project && project->Device() && project->Device()->*size != 0;
}

} // namespace

struct TMain::TBufferSide {
    TFileDialog TMain::*Dialog;
    THexList TPiroxProject::*Buffer;
    THexWindow* TMain::*Viewer;
    QWidget* TMain::*Tab;
    bool PageFirst; // the page comes to the front before the dialog opens
    const char* CaptionPrefix;
    const char* LoadMissing;
    const char* LoadRefused; // followed by why
    const char* LoadBadText;
    const char* LoadedText; // followed by the type name and ")"
    const char* ReloadStart;
    const char* Reloaded;
    const char* ReloadRefused; // followed by why
    const char* ReloadBad;
    const char* SaveStart;
    const char* SaveCancelled;
    const char* Saved;      // followed by the file name and ")"
    const char* SaveFailed; // followed by the file name, ") - " and why
    const char* SaveNoProject;
    const char* SaveNoFormat;
};

namespace {

const char* const BinaryLoaded = "File Load: File loaded (as a Binary file)";
const char* const BinaryTooLarge = "File Load - Warning: file larger than device";

constexpr TMain::TBufferSide FlashSide{
    .Dialog = &TMain::LoadFlashd,
    .Buffer = &TPiroxProject::FlashBuffer,
    .Viewer = &TMain::FlashViewer,
    .Tab = &TMain::FlashTab,
    .PageFirst = true,
    .CaptionPrefix = "Flash: ",
    .LoadMissing = "Flash File Load: File load failed",
    .LoadRefused = "Flash File Load: File not loaded - ",
    .LoadBadText = "Flash File Load - Warning: bad data or file larger than device",
    .LoadedText = "Flash File Load: File loaded (",
    .ReloadStart = "Reloading: Flash Intel Hex File",
    .Reloaded = "Flash: File Reloaded",
    .ReloadRefused = "Flash: File not reloaded - ",
    .ReloadBad = "Flash: File Reloaded - Warning: Bad data or file larger than device ",
    .SaveStart = "Flash: Saving File",
    .SaveCancelled = "Flash: Save Cancelled",
    .Saved = "Flash: File Saved (",
    .SaveFailed = "Flash: Save Failed (",
    .SaveNoProject = "Flash: Save Failed - No Project",
    .SaveNoFormat = "Flash: Save Failed - Unknown File Format",
};

constexpr TMain::TBufferSide EEPROMSide{
    .Dialog = &TMain::LoadEEPROMD,
    .Buffer = &TPiroxProject::EEPROMBuffer,
    .Viewer = &TMain::EEPROMViewer,
    .Tab = &TMain::EEPROMTab,
    .PageFirst = false,
    .CaptionPrefix = "EEPROM: ",
    .LoadMissing = "EEPROM File Load: File load failed",
    .LoadRefused = "EEPROM File Load: File not loaded - ",
    .LoadBadText = "EEPROM File Load: Failed bad data or file larger than device",
    .LoadedText = "EEPROM File Load: loaded (",
    .ReloadStart = "EEPROM: Loading Intel Hex File",
    .Reloaded = "EEPROM: File Reloaded",
    .ReloadRefused = "EEPROM: File not reloaded - ",
    .ReloadBad = "EEPROM: File Reloaded - Warning: Bad data or file larger than device ",
    .SaveStart = "EEPROM: Saving File",
    .SaveCancelled = "EEPROM: Save Cancelled",
    .Saved = "EEPROM: Saved (",
    .SaveFailed = "EEPROM: Save Failed (",
    .SaveNoProject = "EEPROM: Save Failed - No Project",
    .SaveNoFormat = "EEPROM: Save Failed - Unknown File Format",
};

struct TSaveOutcome {
    std::string Message;
    bool Saved = false;
    bool Cancelled = false;
};

// Writes the format of the chosen entry; the buffer, its file name and the caption stay as they are.
TSaveOutcome WriteBuffer(const TMain::TBufferSide& side, const TPiroxProject* project, TFileDialog& dialog) {
    if (!project) return {side.SaveNoProject};
    if (!Prompts().SaveFileName(dialog)) return {side.SaveCancelled, false, true};
    const TSaveFormat* format = SaveFormatAt(dialog.FilterIndex);
    if (!format) return {side.SaveNoFormat};
    const TSaveResult saved =
        TFileLoader::SaveToFile(dialog.FileName, project->*side.Buffer, format->FileType);
    if (!saved.Saved()) return {side.SaveFailed + dialog.FileName + ") - " + saved.Problem};
    return {side.Saved + dialog.FileName + ")", true};
}

// A load that found something odd in the file still loaded it, but says so.
void EndLoad(TMain& window, const std::string& message, const std::string& warning) {
    if (warning.empty())
        window.EndOp(message, "");
    else
        window.FailOp(message + " - Warning: " + warning, "");
}

// A binary image larger than the buffer: the old image stays, shown as failed; caption and view
// position are kept.
void RefuseTooLarge(TMain& window, const TMain::TBufferSide& side, THexList& buffer) {
    window.FailOp(BinaryTooLarge, "");
    buffer.MarkAllFailed();
    (window.*side.Viewer)->update();
}

} // namespace

void TMain::CreateFileDialogs() {
    LoadFlashd.Title = "Load Flash";
    LoadFlashd.Filter = LoadFilter;
    LoadFlashd.DefaultExt = "*.hex;*.s90";
    LoadEEPROMD.Title = "Load EEPROM";
    LoadEEPROMD.Filter = std::string(LoadFilter) + "|EEPROM File (*.eep)|*.eep";
    SaveFlashD.Title = "Select file for Intel Hex file Save";
    SaveFlashD.Filter = SaveFilter();
    SaveFlashD.OverwritePrompt = true;
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        const QWidget* page = PageControl1->widget(index);
        if (page == FlashTab) Dispatch([this] { FlashTabShow(); });
        if (page == EEPROMTab) Dispatch([this] { EEPROMTabShow(); });
    });
}

void TMain::SetCaptionFile(const std::string& text) {
    FCaptionFile = text;
    setWindowTitle(
        ShownText(text.empty() ? std::string(ProductName) : std::string(ProductName) + " - " + text));
}

// Showing a view brings its page to the front.
void TMain::ShowView(const TBufferSide& side) {
    (this->*side.Viewer)->show();
    PageControl1->setCurrentWidget(this->*side.Tab);
}

void TMain::RefreshView(const TBufferSide& side) {
    (this->*side.Viewer)->ResetView();
    ShowView(side);
    (this->*side.Viewer)->update();
}

void TMain::ShowLoaded(const TBufferSide& side, const std::string& fileName) {
    SetCaptionFile(side.CaptionPrefix + ShortenedPath(fileName, font()));
    RefreshView(side);
}

// The format is found by content; the dialog's filter choice only narrows what it lists.
void TMain::LoadBuffer(const TBufferSide& side) {
    if (!Project) return;
    if (side.PageFirst) ShowView(side);
    SetWaitCursor(true);
    TFileDialog& dialog = this->*side.Dialog;
    if (Prompts().OpenFileName(dialog)) {
        std::error_code error;
        if (!std::filesystem::exists(dialog.FileName, error))
            FailOp(side.LoadMissing, "");
        else
            LoadBufferFile(side, dialog.FileName);
    }
    SetWaitCursor(false);
}

// The file is read once into an image of its own, which replaces the buffer only when it loaded.
bool TMain::LoadBufferFile(const TBufferSide& side, const std::string& fileName) {
    return LoadBufferImage(side, {fileName, ReadTextFile(fileName)});
}

bool TMain::LoadBufferImage(const TBufferSide& side, const TImageText& image) {
    if (side.PageFirst) ShowView(side);
    THexList& buffer = (*Project).*side.Buffer;
    TFileLoad load = TFileLoader::LoadFileContents(image.FileName, image.Contents, buffer.Size());
    switch (load.Result) {
    case fl_refused:
        FailOp(side.LoadRefused + load.Message, "");
        return false;
    case fl_too_large:
        RefuseTooLarge(*this, side, buffer);
        return false;
    case fl_out_of_range:
        // What fitted is shown, every address failed.
        buffer = std::move(load.Image);
        FailOp(side.LoadBadText, "");
        buffer.MarkAllFailed();
        ShowLoaded(side, image.FileName);
        return false;
    case fl_loaded:
        break;
    }
    buffer = std::move(load.Image);
    EndLoad(*this,
            load.FileType == ft_binary ? BinaryLoaded
                                       : side.LoadedText + TFileLoader::FileTypeName(load.FileType) + ")",
            load.Message);
    ShowLoaded(side, image.FileName);
    return true;
}

bool TMain::LoadFlashFile(const std::string& fileName) {
    return LoadBufferFile(FlashSide, fileName);
}

bool TMain::LoadEEPROMFile(const std::string& fileName) {
    return LoadBufferFile(EEPROMSide, fileName);
}

bool TMain::LoadFlashImage(const TImageText& image) {
    return LoadBufferImage(FlashSide, image);
}

bool TMain::LoadEEPROMImage(const TImageText& image) {
    return LoadBufferImage(EEPROMSide, image);
}

// Old projects name text files only: a binary one is refused in a box, and so is a damaged text.
// A text that does not load whole is shown as failed rather than passed off as loaded.
bool TMain::ImportBufferImage(const TBufferSide& side, const TImageText& image) {
    THexList& buffer = (*Project).*side.Buffer;
    TFileLoad load = TFileLoader::LoadFileContents(image.FileName, image.Contents, buffer.Size());
    if (load.Result == fl_refused || load.FileType == ft_binary) {
        Prompts().Message(ProductName,
                          side.CaptionPrefix + std::string("Could not open ") +
                              (load.Result == fl_refused ? load.Message : image.FileName),
                          TBoxIcon::Error);
        return false;
    }
    buffer = std::move(load.Image);
    if (load.Result == fl_loaded) return true;
    buffer.MarkAllFailed();
    return false;
}

bool TMain::ImportFlashImage(const TImageText& image) {
    return ImportBufferImage(FlashSide, image);
}

bool TMain::ImportEEPROMImage(const TImageText& image) {
    return ImportBufferImage(EEPROMSide, image);
}

// Loads the file the buffer was loaded from again. A text that no longer fits keeps the old image.
void TMain::ReloadBuffer(const TBufferSide& side) {
    if (!Project) return;
    THexList& buffer = (*Project).*side.Buffer;
    const std::string fileName = buffer.GetFileName();
    if (fileName.empty()) return;
    StartOp(side.ReloadStart, "");
    TFileLoad load = TFileLoader::LoadFile(fileName, buffer.Size());
    switch (load.Result) {
    case fl_refused:
        FailOp(side.ReloadRefused + load.Message, "");
        return;
    case fl_too_large:
        RefuseTooLarge(*this, side, buffer);
        return;
    case fl_out_of_range:
        RefreshView(side);
        FailOp(side.ReloadBad, "");
        return;
    case fl_loaded:
        break;
    }
    buffer = std::move(load.Image);
    if (load.FileType == ft_binary) {
        EndOp(BinaryLoaded, "");
        ShowLoaded(side, fileName);
        return;
    }
    RefreshView(side);
    EndLoad(*this, side.Reloaded, load.Message);
}

// Saving only reads the buffer, so it stays offered while an operation runs; it then reports in a
// box and leaves the running operation's frame alone.
void TMain::SaveBuffer(const TBufferSide& side) {
    const bool nested = Working();
    if (!nested) StartOp(side.SaveStart, "");
    const TSaveOutcome outcome = WriteBuffer(side, Project.get(), SaveFlashD);
    if (nested) {
        if (!outcome.Cancelled)
            ReportBox(ProductName, outcome.Message,
                      outcome.Saved ? TBoxIcon::Information : TBoxIcon::Warning);
    } else if (outcome.Saved) {
        EndOp(outcome.Message, "");
    } else {
        FailOp(outcome.Message, "");
    }
}

void TMain::LoadFlashExecute() {
    LoadBuffer(FlashSide);
}

void TMain::LoadEEPROMExecute() {
    LoadBuffer(EEPROMSide);
}

bool TMain::LoadEEPROMUpdate() {
    return HasMemory(Project.get(), &TDevice::EEPROMSize) && CanOperate();
}

void TMain::ReloadFlashExecute() {
    ReloadBuffer(FlashSide);
}

bool TMain::ReloadFlashUpdate() {
    return Project && !Project->FlashFileName().empty() && CanOperate();
}

void TMain::ReloadEEPROMExecute() {
    ReloadBuffer(EEPROMSide);
}

bool TMain::ReloadEEPROMUpdate() {
    return Project && !Project->EEPROMFileName().empty() && LoadEEPROMUpdate();
}

void TMain::SaveFlashExecute() {
    SaveBuffer(FlashSide);
}

void TMain::SaveEEPROMExecute() {
    SaveBuffer(EEPROMSide);
}

// The buffer keeps its file name, so Reload stays available.
void TMain::ClearFlashBufferExecute() {
    FlashViewer->ClearBuffer();
    FlashViewer->update();
}

bool TMain::ClearFlashBufferUpdate() {
    return HasMemory(Project.get(), &TDevice::FlashSize) && CanOperate();
}

void TMain::ClearEEPROMBufferExecute() {
    EEPROMViewer->ClearBuffer();
    EEPROMViewer->update();
}

void TMain::ViewFlashExecute() {
    if (ViewFlashUpdate()) PageControl1->setCurrentWidget(FlashTab);
}

bool TMain::ViewFlashUpdate() {
    return PageControl1->isTabEnabled(PageControl1->indexOf(FlashTab));
}

bool TMain::ViewFlashChecked() {
    return PageControl1->currentWidget() == FlashTab;
}

void TMain::ViewEEPROMExecute() {
    if (ViewEEPROMUpdate()) PageControl1->setCurrentWidget(EEPROMTab);
}

bool TMain::ViewEEPROMUpdate() {
    return PageControl1->isTabEnabled(PageControl1->indexOf(EEPROMTab));
}

bool TMain::ViewEEPROMChecked() {
    return PageControl1->currentWidget() == EEPROMTab;
}

void TMain::ViewFusesExecute() {
    PageControl1->setCurrentWidget(FuseSheet);
}

bool TMain::ViewFusesChecked() {
    return PageControl1->currentWidget() == FuseSheet;
}

void TMain::ViewStatusExecute() {
    if (ViewStatusUpdate()) PageControl1->setCurrentWidget(StatusSheet);
}

bool TMain::ViewStatusUpdate() {
    return PageControl1->isTabEnabled(PageControl1->indexOf(StatusSheet));
}

bool TMain::ViewStatusChecked() {
    return PageControl1->currentWidget() == StatusSheet;
}

// The page names its buffer's whole file name.
void TMain::FlashTabShow() {
    if (Project) SetCaptionFile(Project->FlashFileName().empty() ? "" : "Flash: " + Project->FlashFileName());
}

void TMain::EEPROMTabShow() {
    if (Project)
        SetCaptionFile(Project->EEPROMFileName().empty() ? "" : "EEPROM: " + Project->EEPROMFileName());
}
