// The window's form: pages, tool bar, hint line and status bar, created in the order the rest relies on.

#include "mainwindow/Main.h"

#include "dialogs/CheckSumBox.h"
#include "dialogs/HexWindow.h"
#include "dialogs/ProgramFonts.h"
#include "dialogs/QtText.h"
#include "mainwindow/ElidedLabel.h"
#include "mainwindow/StatusPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

std::string HelpFile;

namespace {

// The size the window asks for, in heights of its font: room for the widest and the tallest fuse
// page besides the menu, tool bar, tabs and status lines, at any font size. The screen may allow less.
constexpr int PreferredWidthInLines = 70;
constexpr int PreferredHeightInLines = 62;

// `content` fills `page` edge to edge.
void FillPage(QWidget* page, QWidget* content) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Main");
    setWindowTitle(ProductName);
    const int line = fontMetrics().height();
    resize(PreferredWidthInLines * line, PreferredHeightInLines * line);
    CreatePages();
    CreateToolBar();
    CreateStatusBar();
    CreateActions();
    CreateFileDialogs();
    CreateProjectForms();
    FormCreate();
    CheckSumBox = new TCheckSumBox(this);
    CreateSerialNum();
}

TMain::~TMain() {
    qApp->removeEventFilter(this);
    SetDriverHost(nullptr);
    SetWaitCursor(false);
}

// The window no larger than the screen's available area allows, and wholly inside it.
void TMain::FitToScreen() {
    const QRect available = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize fitted = size().boundedTo(available.size() - frame).expandedTo(minimumSizeHint());
    if (fitted != size()) resize(fitted);
    const QSize outer = fitted + frame;
    const QPoint place(
        std::clamp(x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
        std::clamp(y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (place != pos()) move(place);
}

// The window's own state at creation; no project and no programmer until the deferred start-up.
void TMain::FormCreate() {
    FAutoRunning = false;
    StatusSave.Filter = "Log file|*.log";
    StatusSave.DefaultExt = "log";
    StatusSave.FileName = "status.log";
    SetBusy(false);
    FHandleExceptions = true;
    CreateAboutBox();
    // Revealed only by the About box with Shift held.
    Test1->menuAction()->setVisible(false);
    // No programmer of this program has firmware or an ID of its own to update.
    FirmwareUpdate1->setVisible(false);
    FirmwareUpdateSeparator->setVisible(false);
    PIDUpdater1->setVisible(false);
    PIDUpdaterSeparator->setVisible(false);
    PageControl1->setCurrentWidget(FlashTab);
    SetDriverHost(this);
    qApp->installEventFilter(this);
    RunUpdates();
}

void TMain::CreatePages() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    FlashTab = new QWidget(PageControl1);
    FlashTab->setObjectName("FlashTab");
    FlashViewer = new THexWindow(FlashTab);
    FlashViewer->setObjectName("FlashViewer");
    FillPage(FlashTab, FlashViewer);
    EEPROMTab = new QWidget(PageControl1);
    EEPROMTab->setObjectName("EEPROMTab");
    EEPROMViewer = new THexWindow(EEPROMTab);
    EEPROMViewer->setObjectName("EEPROMViewer");
    FillPage(EEPROMTab, EEPROMViewer);
    // Each view has its own address colour; both sit on the button face.
    for (THexWindow* viewer : {FlashViewer, EEPROMViewer})
        viewer->SetBackColor(viewer->palette().color(QPalette::Button));
    FlashViewer->SetLabelColor(QColor(0, 0, 128));
    EEPROMViewer->SetLabelColor(QColor(0, 128, 0));
    FuseSheet = new QWidget(PageControl1);
    FuseSheet->setObjectName("FuseSheet");
    // The device's fuse page goes into the holder at every switch. The holder scrolls, so a page
    // larger than the window neither grows the window nor hides the lines below it.
    FusesScrollBox = new QScrollArea(FuseSheet);
    FusesScrollBox->setObjectName("FusesScrollBox");
    FusesScrollBox->setFrameShape(QFrame::NoFrame);
    FusesScrollBox->setWidgetResizable(true);
    FusesHolder = new QWidget(FusesScrollBox);
    FusesHolder->setObjectName("FusesHolder");
    auto* holderLayout = new QVBoxLayout(FusesHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    FusesScrollBox->setWidget(FusesHolder);
    FillPage(FuseSheet, FusesScrollBox);
    StatusSheet = new QWidget(PageControl1);
    StatusSheet->setObjectName("StatusSheet");
    PageControl1->addTab(FlashTab, CaptionText("Flash Memory"));
    PageControl1->addTab(EEPROMTab, CaptionText("EEPROM Memory"));
    PageControl1->setTabEnabled(PageControl1->indexOf(EEPROMTab), false);
    PageControl1->addTab(FuseSheet, CaptionText("Fuses && Lock Bits"));
    PageControl1->addTab(StatusSheet, CaptionText("Status"));

    ListBox1 = new QListWidget(StatusSheet);
    ListBox1->setObjectName("ListBox1");
    QFont logFont = MonoFont();
    logFont.setPixelSize(12);
    ListBox1->setFont(logFont);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        Dispatch([&] { PopupMenu2->exec(ListBox1->viewport()->mapToGlobal(pos)); });
    });
    FillPage(StatusSheet, ListBox1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == StatusSheet) Dispatch([this] { StatusSheetShow(); });
    });

    HintLabel = new TElidedLabel("HINTS:", central);
    HintLabel->setObjectName("HintLabel");
    // At least the form's 18 px, more where the font needs it.
    HintLabel->setMinimumHeight(18);
    HintLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    layout->addWidget(PageControl1, 1);
    layout->addWidget(HintLabel);
    setCentralWidget(central);
}

void TMain::CreateToolBar() {
    auto* bar = addToolBar("ToolBar1");
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    HardwareSelector = new QComboBox(bar);
    HardwareSelector->setObjectName("HardwareSelector");
    HardwareSelector->setEnabled(false); // until the first frame ends
    DeviceSelector = new QComboBox(bar);
    DeviceSelector->setObjectName("DeviceSelector");
    ResetButton = new QToolButton(bar);
    ResetButton->setObjectName("ResetButton");
    ResetButton->setText("Setup");
    RESET = new QToolButton(bar);
    RESET->setObjectName("RESET");
    RESET->setText("Reset");
    // Wide enough for the longest name each list gets.
    HardwareSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    DeviceSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only the user's picks switch: a refill or a programmatic selection emits no activated().
    connect(HardwareSelector, &QComboBox::activated, this,
            [this] { Dispatch([this] { HardwareSelectorChange(); }); });
    connect(DeviceSelector, &QComboBox::activated, this,
            [this] { Dispatch([this] { DeviceSelectorChange(); }); });
    bar->addWidget(HardwareSelector);
    bar->addWidget(DeviceSelector);
    bar->addWidget(ResetButton);
    bar->addWidget(RESET);
}

void TMain::CreateStatusBar() {
    LMDStatusBar1 = new QStatusBar(this);
    LMDStatusBar1->setObjectName("LMDStatusBar1");
    LMDStatusBar1->setSizeGripEnabled(false);
    StatusPanel = new TStatusPanel(
        [this](QPainter& canvas, const QRect& rect) { LMDStatusBar1OwnerDrawPanel(canvas, rect); },
        LMDStatusBar1);
    StatusPanel->setObjectName("StatusPanel");
    LMDProgress1 = new QProgressBar(LMDStatusBar1);
    LMDProgress1->setObjectName("LMDProgress1");
    LMDProgress1->setFixedWidth(120);
    LMDProgress1->setRange(0, 65535);
    LMDProgress1->setValue(0);
    LMDProgress1->setTextVisible(true);
    SetProgressCaption("Ready...");
    // The status line takes whatever width the progress bar leaves.
    LMDStatusBar1->addWidget(StatusPanel, 1);
    LMDStatusBar1->addPermanentWidget(LMDProgress1);
    // The window gives the bar its minimum height: at least the form's 21 px, more where the font
    // needs it, so nothing in the bar is cut off.
    LMDStatusBar1->setMinimumHeight(std::max(21, LMDStatusBar1->sizeHint().height()));
    setStatusBar(LMDStatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Dispatch([this] { Timer1Timer(); }); });
}
