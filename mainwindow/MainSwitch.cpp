// Binding hardware and device: the programmer, the project's buffers, the selectors, the fuse page,
// the two views and the per-device speed rules; and naming devices from what the chip reports.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "dialogs/QtText.h"
#include "fuses/FuseFormFactory.h"
#include "mainwindow/WheelGuard.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ParallelPortDriver.h"

#include <QComboBox>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace {

const char* const SignatureHint =
    "If the device signatures are incorrect please check the device selected, lockbits or speed in setup "
    "screen";
const char* const SlowerSpeedHint = "A slower speed has been selected because an older device was selected";

// The lock layout and value of a device whose options describe no lock bits.
const char* const PlainLockLayout = "11111UT1";
const char* const PlainLockValue = "11111111";

// Devices that need their own speed or reset delay, by exact name; -1 leaves the value alone.
// MinSpeedIndex is the fastest speed the device takes: a slower setting stays.
struct TDeviceTiming {
    const char* Name;
    int MinSpeedIndex;
    int ResetDelay;
};

constexpr TDeviceTiming DeviceTimings[] = {
    {"ATtiny2313", 5, -1},
    {"MIRVELM162", -1, 250},
    {"MIRVEL8515", -1, 250},
};

// The speed an older device gets at least; a slower setting stays.
constexpr std::uint8_t OlderDeviceSpeedIndex = 1;

std::string RegisteredName(int index) {
    THardware entry;
    GetHardware(index, entry);
    return entry.Name;
}

} // namespace

std::string TMain::DeviceNameFromSignature(const std::string& signature) const {
    // An empty signature is found in no text; every device is searched, supported or not.
    if (!signature.empty() && DeviceList) {
        for (int i = 0; i < DeviceList->Count(); ++i) {
            const TDevice& device = DeviceList->GetItem(i);
            if (device.SignaturesText().find(signature) != std::string::npos) return device.Name;
        }
    }
    return "Unknown";
}

void TMain::SwitchDevice(const std::string& deviceName, const std::string& hardwareName) {
    StartOp("Attempting to switch to Device:" + deviceName + " Hardware:" + hardwareName, "");
    if (!Project) throw Exception("No project to switch the device of");

    // Everything that can fail is built first; a new programmer is made only once it is certain,
    // since making one resets the driver settings it shares with the old.
    const bool recreate = !hardwareName.empty() || !Programmer;
    const std::string hardware =
        !recreate || IndexOfHardware(hardwareName) != -1 ? hardwareName : RegisteredName(0);
    const ProgrammerKind kind =
        recreate ? GetHardwareKind(IndexOfHardware(hardware)) : Programmer->ProgrammerKind();
    const TDevice* device = DeviceList->FindByName(deviceName, kind);
    if (!device) device = DeviceList->FindFirstForKind(kind);
    if (!device) throw Exception("No device is offered to the hardware " + hardware);
    std::unique_ptr<TBaseFuseForm> page = BuildFusePage(*device, kind);

    if (recreate) {
        // The old programmer lets the port go, saving its settings, before the new one exists.
        if (Programmer) Programmer->Close();
        ReleaseFusePage();
        Programmer.reset();
        Programmer = CreateHardware(IndexOfHardware(hardware));
        Programmer->SetHardwareName(hardware);
        Programmer->SetSettings(&Settings);
        FillSelectors(kind);
    } else {
        ReleaseFusePage();
    }
    FlashViewer->SetData(nullptr);
    EEPROMViewer->SetData(nullptr);
    Project->SetDevice(*device);
    Programmer->SetDevice(device);
    Programmer->LoadSettings();

    FFusePage = page.release();
    FFusePage->setParent(FusesHolder);
    FusesHolder->layout()->addWidget(FFusePage);
    GuardChoicesFromWheel(*FFusePage);
    FFusePage->show();
    // A new page starts at its top left, not where the last device's page was scrolled to.
    FusesScrollBox->horizontalScrollBar()->setValue(0);
    FusesScrollBox->verticalScrollBar()->setValue(0);

    Programmer->SetOnProgress(
        [this](std::int32_t position, std::int32_t maximum) { OperationProgress(position, maximum); });
    ShowDevicePages(*device);
    // Both buffers were emptied, so the caption names neither one's file any more.
    SetCaptionFile("");
    SelectEntries(*device);
    ApplySpeedRules(*device, kind);
    Programmer->SaveSettings();
}

std::unique_ptr<TBaseFuseForm> TMain::BuildFusePage(const TDevice& device, ProgrammerKind kind) {
    std::unique_ptr<TBaseFuseForm> page(CreateFuseForm(device.FuseFormCreator, {this, FFuseQuestions, device.Name}));
    page->hide();
    page->SetBootSizeItems(device.BootSizeText);
    page->SetClockSourceItems(device.ClockText);
    page->SetBODLevelItems(device.BODText);
    const TDeviceOptions* options = device.GetOptions(kind);
    const std::uint32_t features = options ? options->Features : 0;
    if ((features & dfWriteLowFuse) && options->LowFuses)
        page->SetFuses(options->LowFuses->WriteLayout, options->LowFuses->Default);
    if ((features & dfExtendedFuse) && options->ExtFuses)
        page->SetExtFuses(options->ExtFuses->WriteLayout, options->ExtFuses->Default);
    if ((features & dfHighFuse) && options->HighFuses)
        page->SetHighFuses(options->HighFuses->WriteLayout, options->HighFuses->Default);
    if (options && options->LockBits)
        page->SetLockBits(options->LockBits->WriteLayout, options->LockBits->Default);
    else
        page->SetLockBits(PlainLockLayout, PlainLockValue);
    return page;
}

// Hidden at once, freed once the events already queued for it are handled.
void TMain::ReleaseFusePage() {
    if (!FFusePage) return;
    FFusePage->hide();
    FFusePage->deleteLater();
    FFusePage = nullptr;
}

void TMain::FillSelectors(ProgrammerKind kind) {
    const QSignalBlocker deviceBlock(DeviceSelector);
    const QSignalBlocker hardwareBlock(HardwareSelector);
    DeviceSelector->clear();
    for (const std::string& name : DeviceList->NamesForKind(kind))
        DeviceSelector->addItem(ToQ(name));
    HardwareSelector->clear();
    for (const std::string& name : GetHardwareNames())
        HardwareSelector->addItem(ToQ(name));
}

void TMain::ShowDevicePages(const TDevice& device) {
    const int eepromIndex = PageControl1->indexOf(EEPROMTab);
    const bool hasEEPROM = device.EEPROMSize >= 1;
    PageControl1->setTabVisible(eepromIndex, hasEEPROM);
    PageControl1->setTabEnabled(eepromIndex, hasEEPROM);
    const int flashIndex = PageControl1->indexOf(FlashTab);
    const bool hasFlash = device.FlashSize >= 1;
    PageControl1->setTabVisible(flashIndex, hasFlash);
    PageControl1->setTabEnabled(flashIndex, hasFlash);
    EEPROMViewer->SetData(hasEEPROM ? &Project->EEPROMBuffer : nullptr);
    FlashViewer->SetData(hasFlash ? &Project->FlashBuffer : nullptr);
    EEPROMViewer->update();
    FlashViewer->update();
    PageControl1->setCurrentWidget(FlashTab);
}

void TMain::SelectEntries(const TDevice& device) {
    const QSignalBlocker deviceBlock(DeviceSelector);
    const QSignalBlocker hardwareBlock(HardwareSelector);
    HardwareSelector->setCurrentIndex(IndexOfHardware(Programmer->HardwareName));
    // The device's own spelling, letter case included; the last equal entry when there are several.
    for (int i = DeviceSelector->count() - 1; i >= 0; --i) {
        if (FromQ(DeviceSelector->itemText(i)) == device.Name) {
            DeviceSelector->setCurrentIndex(i);
            break;
        }
    }
}

void TMain::ApplySpeedRules(const TDevice& device, ProgrammerKind kind) {
    if (device.HasFeature(kind, dfOlderDevice)) {
        SpeedIndex = std::max(SpeedIndex, OlderDeviceSpeedIndex);
        SetStatusMessage("", ss_working, SlowerSpeedHint);
    }
    for (const TDeviceTiming& timing : DeviceTimings) {
        if (device.Name != timing.Name) continue;
        if (timing.MinSpeedIndex >= 0)
            SpeedIndex = std::max(SpeedIndex, static_cast<std::uint8_t>(timing.MinSpeedIndex));
        if (timing.ResetDelay >= 0) ResetDelay = static_cast<std::uint16_t>(timing.ResetDelay);
    }
}

void TMain::HardwareSelectorChange() {
    SelectorChange();
}

void TMain::DeviceSelectorChange() {
    SelectorChange();
}

void TMain::SelectorChange() {
    const std::string hardware = FromQ(HardwareSelector->currentText());
    const std::string device = FromQ(DeviceSelector->currentText());
    if (Programmer && Programmer->Device && hardware == Programmer->HardwareName &&
        device == Programmer->Device->Name)
        return;
    try {
        SwitchDevice(device, hardware);
    } catch (...) {
        // The selectors go back to the binding that stays.
        if (Programmer && Programmer->Device) SelectEntries(*Programmer->Device);
        throw;
    }
    Programmer->Open();
    ReportSignature();
}

void TMain::ReportSignature() {
    std::string signature;
    Programmer->ReadSignature(signature);
    EndOp("ISP Initialized; Detected Device: " + DeviceNameFromSignature(signature) +
              " with Signature: " + signature,
          SignatureHint);
}
