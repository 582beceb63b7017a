#pragma once
// The main window: pages, tool bar, status bar and log, and the operation frame that every command
// runs in. Its definitions are split by area: Main.cpp (the form), MainFrame.cpp (frame and failure
// reporting), MainStatus.cpp (status line, blink and log), MainActions.cpp (command table and menus),
// MainHost.cpp (the drivers' host), MainStartup.cpp (start-up, environment and close), MainSwitch.cpp
// (hardware and device switching), MainFiles.cpp (buffer files, pages and caption), MainProjects.cpp
// (project files and the import of old projects), MainHelp.cpp (Help menu, About box, web pages,
// firmware update), MainSupport.cpp (the hidden Support menu).

#include "mainwindow/PromptFuseQuestions.h"
#include "mainwindow/Prompts.h"
#include "model/Device.h"
#include "model/FileVersionInfo.h"
#include "model/ProgramPath.h"
#include "model/Project.h"
#include "model/SettingsStore.h"
#include "programmer/DriverHost.h"
#include "programmer/Programmer.h"

#include <QColor>
#include <QMainWindow>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QListWidget;
class QMenu;
class QPainter;
class QProgressBar;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TAutoProgramDialog;
class TBaseFuseForm;
class TCheckSumBox;
class TDevice;
class TElidedLabel;
class TForm2;
class TLoadConfigForm;
class TSerialNum;
class THexWindow;
class TStatusPanel;
struct TActionRow;
struct TMenuEntry;

// The product name: window caption, application title and caption of the boxes.
inline constexpr const char* ProductName = "Halvex";

// The application's help file, set at program start; the help commands open it.
extern std::string HelpFile;

// State of a status entry: a set holding one element, or none together with an empty message (clear).
using TStatusState = std::uint8_t;
constexpr TStatusState ss_done = 0x01;
constexpr TStatusState ss_working = 0x02;
constexpr TStatusState ss_error = 0x04;

class TMain : public QMainWindow, public TDriverHost {
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The operation frame. A command starts it, lets every exception pass, and ends it with EndOp on
    // success or FailOp on an expected refusal, never both.
    void StartOp(const std::string& msg, const std::string& hint);
    // StartOp with an empty hint and the progress bar at 0 of 1.
    void StartProgressOp(const std::string& msg);
    // An empty message closes the frame silently.
    void EndOp(const std::string& msg, const std::string& hint);
    void FailOp(const std::string& msg, const std::string& hint);
    // FailOp without its pop-up box.
    void ShowFailure(const std::string& msg, const std::string& hint);
    // The status-line writer under the frame; an empty hint leaves the hint line as it is.
    void SetStatusMessage(const std::string& msg, TStatusState state, const std::string& hint);
    void SetBusy(bool busy) { FBusy = busy; }
    // A programmer exists and neither an operation nor an auto-program run is going.
    bool CanOperate();
    // The programmers' progress callback: moves the bar, lets the window work, raises EAbortOp on Abort.
    void OperationProgress(std::int32_t position, std::int32_t maximum);
    // Ends whatever frame is open and reports `e` by its class.
    void AppException(const std::exception& e);
    // Every slot enters here: no exception goes back into Qt's event dispatch.
    void Dispatch(const std::function<void()>& handler);
    // A box that reports or refuses. While an operation or a run goes on it does not wait, so the
    // transfer keeps going while the box is open.
    void ReportBox(const std::string& caption, const std::string& text, TBoxIcon icon);
    // Runs the update handler of every command.
    void RunUpdates();

    // The first device in table order whose signature list holds `signature`; "Unknown" when none does.
    std::string DeviceNameFromSignature(const std::string& signature) const;
    // Binds hardware and device: opens a frame and leaves it open for the caller to end. The
    // programmer is made anew when a hardware name is given or none exists; an unknown hardware
    // name stands for the first registered one, an unknown device for the kind's first device.
    // Everything is built before anything is replaced, so a failure keeps the previous binding.
    void SwitchDevice(const std::string& deviceName, const std::string& hardwareName);
    // The user picked another entry in a selector: switch, connect and report the chip found.
    void HardwareSelectorChange();
    void DeviceSelectorChange();
    // The current device's fuse page; none before the first switch.
    TBaseFuseForm* FusePage() const { return FFusePage; }

    // The first command-line argument, read by the deferred start-up.
    void SetCommandLine(std::string firstArgument) { FCommandLine = std::move(firstArgument); }
    // Runs once after the first show, from the message loop: environment, programmer, port mode,
    // then the chip's signature or the project named on the command line.
    void StartupInit();
    // Stores the environment and releases the programmer and the project; every step that can be
    // taken is taken.
    void SaveEnvironment();

    const std::string& StatusText() const { return FStatusText; }
    bool Busy() const { return FBusy; }

    // Commands of the frame and the status log.
    void ResetButtonClick();
    void ClearStatus1Click();
    void SaveStatus1Click();
    void JvApplicationHotKey1HotKey();
    void FileExitExecute();

    // Device commands (MainCommands.cpp). The auto-program run and the support commands call the
    // execute handlers directly, so each one refuses by its own guard and reads only window state.
    void DeviceEraseExecute();
    void ProgramFlashExecute();
    void ReadFlashExecute();
    void VerifyFlashExecute();
    void ProgramEEPROMExecute();
    void ReadEEPROMExecute();
    void VerifyeepromExecute();
    void ProgramFusesExecute();
    void ReadFusesExecute();
    void ProgramLockbitsExecute();
    void ReadLockBitsExecute();
    void ReadCalExecute();
    void DeviceRunExecute();
    void ProgrammerOptionsExecute();
    void ProgrammerStatusExecute();
    // Each device test comes before CanOperate; the programmer's flags after it.
    bool ProgramEEPROMUpdate();
    bool ReadEEPROMUpdate();
    bool ProgramFusesUpdate();
    bool ReadFusesUpdate();
    bool ProgramLockbitsUpdate();
    bool ReadLockBitsUpdate();
    bool ReadCalUpdate();
    bool ProgrammerOptionsUpdate();
    bool ProgrammerStatusUpdate();

    struct TMemoryCommand; // what the flash and EEPROM commands differ in

private:
    // A command's call into the programmer, which must exist (MainFrame.cpp). An Abort confirmed
    // during the call's last instruction finds no instruction left to refuse, so the call ends
    // cancelled here, before the command takes its result into a buffer or a page or reports it
    // complete.
    void CallProgrammer(const std::function<void(TISPProgrammer&)>& call);
    // Raises EAbortOp once the user has confirmed Abort.
    void ThrowIfAbortRequested() const;
    const TDevice* CurrentDevice() const;
    // The current device's options for the programmer's kind; none without a programmer.
    const TDeviceOptions* CurrentOptions() const;
    bool DeviceHas(std::uint32_t features) const;
    bool DeviceHasMemory(bool flash) const;
    void RunMemoryCommand(const TMemoryCommand& command);

public:
    // The drivers' way to the window.
    void AddLogLine(const std::string& line) override;
    void ClearLog() override;
    void ProcessMessages() override;
    bool FuseWarnings() const override;
    void SetFuseWarnings(bool on) override;
    bool PopUpWarnings() const override;
    void SetPopUpWarnings(bool on) override;
    bool RunSetupDialog(TSetupValues& values) override;
    void ShowInformation(const std::string& softwareRevision, const std::string& firmwareRevision,
                         const std::vector<std::string>& lines) override;
    void ShowMessage(const std::string& text) override;
    bool Question(const std::string& text) override;

    // Serial numbering (MainSerial.cpp): the one form, made with the window and kept for the whole
    // run; the auto-program run and the project file reach its settings through it.
    TSerialNum* SerialNum = nullptr;
    void SeialNumbers1Click();

    // Auto program (MainAutoProgram.cpp): the chosen steps in their fixed order inside one outer
    // frame, then the count of completed runs and the steps' summed time. A step that fails or
    // refuses, an Abort confirmed during the run, or a run with no step chosen ends the run there
    // and counts nothing.
    void AutoProgramExecute();
    void AutoProgramoptionsExecute();
    std::int32_t RunCount() const { return FRunCount; }
    // RC calibration copy (MainCalibration.cpp): the menu command always asks for the location;
    // the auto-program step asks only while none is stored. "End of Flash" and "End of EEPROM" are
    // the current device's last address; a place the bytes do not fit is refused before anything
    // is read or written.
    void AutoProgram3Click();
    void CopyCalibrationBytes();

private:
    // The options dialog; a new speed chosen in it reopens the programmer when `canReopen`.
    void ExecuteAutoProgramOptions(TAutoProgramDialog& dialog, bool canReopen);
    bool RunAutoSteps(const TAutoProgramDialog& choice);
    void EndFailedRun();
    void ThrowIfRunAborted() const;
    void ReloadFilesStep();
    void CopyCalibrationStep();
    void IncrementSerialStep();
    bool AskCalibrationLocation(std::uint8_t& mode, std::int32_t& location);
    // The calibration bytes the device has for the programmer's kind: 4, 1 or none.
    int CalibrationCount() const;
    void WriteCalibrationBytes(std::uint8_t mode, std::int32_t location);
    std::int32_t FRunCount = 0; // runs that went through every chosen step
    bool FRunAborted = false;   // Abort confirmed while the run went on
    bool FStepRefused = false;  // a step of the run ended with FailOp

public:
    TISPSettings Settings;
    // The start-up advert, made by the deferred start-up; owned by the window.
    TForm2* Form2 = nullptr;
    TFileVersionInfo FI;
    std::unique_ptr<TPiroxProject> Project;
    std::unique_ptr<TISPProgrammer> Programmer;

    // Buffer files and views. The EEPROM update also enables SaveEEPROM and ClearEEPROMBuffer.
    void LoadFlashExecute();
    void LoadEEPROMExecute();
    bool LoadEEPROMUpdate();
    void ReloadFlashExecute();
    bool ReloadFlashUpdate();
    void ReloadEEPROMExecute();
    bool ReloadEEPROMUpdate();
    void SaveFlashExecute();
    void SaveEEPROMExecute();
    void ClearFlashBufferExecute();
    bool ClearFlashBufferUpdate();
    void ClearEEPROMBufferExecute();
    void ViewFlashExecute();
    bool ViewFlashUpdate();
    bool ViewFlashChecked();
    void ViewEEPROMExecute();
    bool ViewEEPROMUpdate();
    bool ViewEEPROMChecked();
    void ViewFusesExecute();
    bool ViewFusesChecked();
    void ViewStatusExecute();
    bool ViewStatusUpdate();
    bool ViewStatusChecked();
    void FlashTabShow();
    void EEPROMTabShow();
    // The caption: the product name, and " - " and `text` when it is not empty.
    void SetCaptionFile(const std::string& text);
    const std::string& CaptionFile() const { return FCaptionFile; }
    struct TBufferSide; // what the flash and the EEPROM forms of the file commands differ in

    QMenu* FLASHPOPUP = nullptr;
    QMenu* EEPROMPOPUP = nullptr;
    TFileDialog LoadFlashd;
    TFileDialog LoadEEPROMD;
    TFileDialog SaveFlashD;

    QTabWidget* PageControl1 = nullptr;
    QWidget* FlashTab = nullptr;
    QWidget* EEPROMTab = nullptr;
    QWidget* FuseSheet = nullptr;
    QScrollArea* FusesScrollBox = nullptr;
    QWidget* FusesHolder = nullptr;
    THexWindow* FlashViewer = nullptr;
    THexWindow* EEPROMViewer = nullptr;
    QWidget* StatusSheet = nullptr;
    // The status log; each line shown for reading, with its own bytes under LoggedBytesRole.
    QListWidget* ListBox1 = nullptr;
    static constexpr int LoggedBytesRole = Qt::UserRole;
    QMenu* PopupMenu2 = nullptr;
    TElidedLabel* HintLabel = nullptr;
    QStatusBar* LMDStatusBar1 = nullptr;
    TStatusPanel* StatusPanel = nullptr;
    QProgressBar* LMDProgress1 = nullptr;
    QTimer* Timer1 = nullptr;
    QToolButton* RESET = nullptr;
    QToolButton* ResetButton = nullptr;
    QComboBox* HardwareSelector = nullptr;
    QComboBox* DeviceSelector = nullptr;
    QAction* PopUpWarnings1 = nullptr;
    QAction* FuseWarnings1 = nullptr;
    TFileDialog StatusSave;

    // Checksums (MainChecksums.cpp): the dialog lives with the window; the command shows it for the
    // buffers of the two views and needs a flash buffer.
    TCheckSumBox* CheckSumBox = nullptr;
    void ViewCheckSumExecute();
    bool ViewCheckSumUpdate();

    // Project files (MainProjects.cpp). A project is checked whole before anything is applied: a
    // malformed one is refused with what is wrong and changes nothing. The load is true when every
    // image file it names loaded; otherwise it ends by naming the files that did not. A save that
    // cannot write its file changes nothing either.
    bool LoadProjectFile(const std::string& fileName);
    void SaveProjectFile(const std::string& fileName);
    void LoadWorkSpaceExecute();
    void SaveWorkspaceExecute();
    void ImportoldHalvexprojects1Click();
    bool ProjectLoadUpdate();
    bool SaveWorkspaceUpdate();
    // The project file last loaded or saved, or the registry path of the last import.
    const std::string& ProjectPath() const { return FProjectPath; }
    // The image loads of Load Flash and Load EEPROM after their dialog; false when the file did not load.
    bool LoadFlashFile(const std::string& fileName);
    bool LoadEEPROMFile(const std::string& fileName);

    TLoadConfigForm* LoadConfigForm = nullptr;
    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;
    QAction* HardwareDiagnostics1 = nullptr; // hidden; only project files set and keep its check

private:
    struct TProjectValues; // a project's values, checked
    void CreateProjectForms();
    // `whole`: also the values only a project file applies (serial numbering, speed, diagnostics).
    TProjectValues CheckedProjectValues(const TISPSettings& store, const std::string& origin,
                                        bool whole) const;
    void BindProject(const TProjectValues& values, const TSettingsPlace& place);
    void ApplyFuseValues(const TProjectValues& values);
    void ConnectProject(bool saveSettings);
    bool EndProjectLoad(const std::vector<std::string>& notLoaded);
    // An image file as the project check read it: the load applies these bytes, whatever the file
    // holds by then.
    struct TImageText {
        std::string FileName;
        std::string Contents;
    };
    bool LoadFlashImage(const TImageText& image);
    bool LoadEEPROMImage(const TImageText& image);
    // The import loads text formats only, silently; false when the file did not load.
    bool ImportFlashImage(const TImageText& image);
    bool ImportEEPROMImage(const TImageText& image);
    bool LoadBufferFile(const TBufferSide& side, const std::string& fileName);
    bool LoadBufferImage(const TBufferSide& side, const TImageText& image);
    bool ImportBufferImage(const TBufferSide& side, const TImageText& image);
    std::string FProjectPath;

public:
    // Help menu, About box, web pages and firmware update (MainHelp.cpp).
    struct TAboutBox {
        std::string AppName;
        std::string Caption;
        std::string Version; // filled at every opening
        std::string Description;
        std::string Credits;
        std::string Link;
    };
    void HelpTopics1Click();
    void ViewReadMeExecute();
    bool ViewReadMeUpdate();
    // With Shift held it reveals the Support menu instead of showing the box.
    void About1Click();
    void Webhome1Click();
    void Checkforupdate1Click();
    void HalvexUSB1Click();
    // Runs the external updater, then rebinds the programmer whatever became of the updater. An
    // updater that cannot start or ends with a status other than 0 fails the frame, naming why.
    void FirmwareUpdate1Click();
    bool FirmwareUpdateUpdate();
    // The question after a programmer reported outdated firmware; on OK the update runs.
    void OfferFirmwareUpdate();
    // Where the program's own files are found (help, read-me, updater): the running program's folder
    // unless set otherwise. Ends with "/".
    const std::string& ProgramDir() const { return FProgramDir; }
    void SetProgramDir(std::string folder) { FProgramDir = std::move(folder); }

    // The hidden Support menu (MainSupport.cpp). The self-test calls RandomData1Click and
    // PagedTestFile1Click itself, so neither tests anything the update handlers decide.
    void RandomData1Click();
    void PagedTestFile1Click();
    bool PageFileUpdate();
    void FillWithXPagesofData1Click();
    void Copydevicelisttoclipboard1Click();
    void Programming1Click();
    void NewZcommand1Click();
    // The buffer commands: a device to size them, and no operation running.
    bool SupportBufferUpdate();
    bool ProgrammerExists();

    TAboutBox AboutDLG;
    QMenu* Test1 = nullptr;
    QAction* FirmwareUpdate1 = nullptr;
    QAction* FirmwareUpdateSeparator = nullptr;
    QAction* PIDUpdater1 = nullptr;
    QAction* PIDUpdaterSeparator = nullptr;

private:
    void CreateAboutBox();
    // Looks up the Help and Support items that the form hides or reveals.
    void FindHelpItems();
    void OpenWebPage(const char* url);
    std::string FProgramDir = ProgramFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FitToScreen();
    // Whether the window has been fitted with the desktop's frame around it.
    bool FrameFitted = false;
    void FormShow();
    void WMStartup();
    void CreatePages();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateActions();
    void CreateFileDialogs();
    void CreateSerialNum();
    void LoadBuffer(const TBufferSide& side);
    void ReloadBuffer(const TBufferSide& side);
    void SaveBuffer(const TBufferSide& side);
    void ShowLoaded(const TBufferSide& side, const std::string& fileName);
    void ShowView(const TBufferSide& side);
    void RefreshView(const TBufferSide& side);
    void BuildMenu(QWidget* menu, const TMenuEntry* entries, std::size_t count);
    QMenu* SubMenu(QWidget* parent, const QString& caption);
    QMenu* PopupMenu(const char* name, const TMenuEntry* entries, std::size_t count);
    void ExecuteAction(const TActionRow& row, QAction& action);
    void RunUpdate(const TActionRow& row, QAction& action);
    QAction* FindAction(const char* name) const;
    QAction* MenuItem(QWidget& place, const TMenuEntry& entry);

    // A fuse page for the device, filled in, not yet placed; the caller owns it.
    std::unique_ptr<TBaseFuseForm> BuildFusePage(const TDevice& device, ProgrammerKind kind);
    void ReleaseFusePage();
    void FillSelectors(ProgrammerKind kind);
    void ShowDevicePages(const TDevice& device);
    void SelectEntries(const TDevice& device);
    void ApplySpeedRules(const TDevice& device, ProgrammerKind kind);
    void SelectorChange();
    // The "ISP Initialized" report: the signature read and the device it names.
    void ReportSignature();
    void LoadEnvironment();
    // The hardware, the device and the port mode, from the environment.
    void ConnectAtStartup();
    // The environment's own values as the window holds them now.
    void StoreEnvironmentValues();
    // What the window starts with, read or by default, so that a close does not take it for a change.
    void NoteStartedEnvironment();
    void LoadCommandLineProject();

    void SetProgressCaption(const std::string& caption);
    void SetWaitCursor(bool on);
    void SetFrameControlsEnabled(bool enabled);
    // The Setup button follows its action where the caller allows it.
    void UpdateSetupButton(bool allowed);
    void LMDStatusBar1OwnerDrawPanel(QPainter& canvas, const QRect& rect);
    void Timer1Timer();
    void StatusSheetShow();
    void ShowStatusMenu(const QPoint& pos);
    // Operations and auto-program runs keep every other frame out.
    bool Working() const { return FBusy || FAutoRunning; }

    std::vector<std::pair<const TActionRow*, QAction*>> FActions;
    TPromptFuseQuestions FFuseQuestions;
    TBaseFuseForm* FFusePage = nullptr; // owned by the window
    std::string FCommandLine;
    bool FStartupPosted = false;
    // What the registry held when the environment was read: a close writes only the changes since.
    // None when it could not be read; then nothing is written back.
    std::optional<TPlaceContents> FEnvironmentAsLoaded;
    // The environment as the window held it once started.
    TPlaceContents FEnvironmentStarted;
    bool FHandleExceptions = false; // the window reports failures; off once it has closed

    std::uint32_t FStartTick = 0;
    bool FTickTaken = false; // FStartTick holds the start of an open frame (a tick of 0 is a valid time)
    std::int32_t FElapsedSeconds = 0;
    std::int32_t FTotalSeconds = 0;
    std::string FStatusText;
    QColor FStatusColour{0, 0, 0};
    bool FBlinkOn = false;
    bool FBusy = false;
    bool FAccumulateTime = false;
    bool FReportTotalTime = false;
    bool FAbortRequested = false;
    bool FAutoRunning = false;
    bool FWaitCursor = false;
    std::string FCaptionFile;
};
