// Project files: every setting of one programming job kept as an INI file (the settings store's
// project group), loaded into the window and saved from it; and the import of the projects that
// older versions kept in the registry.
//
// A project is read into a copy of the store and checked whole before the window takes it, so a
// hand-edited file with a bad value, an unknown device or a missing image file is refused with what
// is wrong and leaves the window, its buffers and the store as they were.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "dialogs/LoadConfigForm.h"
#include "dialogs/SerialNumbers.h"
#include "fuses/bfuseframe.h"
#include "model/hexfu.h"
#include "platform/IniFile.h"
#include "platform/ProjectFile.h"
#include "platform/RegIniFile.h"
#include "programmer/Hardware.h"
#include "programmer/smartdongle.h"

#include <QAction>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

namespace {

const char* const ProjectSection = "PROJECT";
const char* const ConfigSection = "CONFIG";
const char* const AutoProgramSection = "AUTOPROGRAM";
const char* const Environment = "ENVIRONMENT";

constexpr std::int64_t ProjectVersion = 2;
// What a project without a version was written by: its auto-program keys are numbered the old way.
constexpr std::int64_t OldProjectVersion = 1;

const char* const ProjectFilter = "Project File (*.prj)|*.prj";
const char* const ProjectExt = "prj";
const char* const AllBitsOne = "11111111";

// The registry keys under which older versions kept their projects, one subkey each.
const std::vector<std::string> OldProjectKeys = {
    "Software\\Corvel\\Ferlac\\PROJECTS\\",   "Software\\Corvel\\Halvex\\PROJECTS\\",
    "Software\\Pirox\\Halvex34B\\PROJECTS\\", "Software\\Pirox\\Ferlac\\PROJECTS\\",
    "Software\\Pirox\\Halvex\\PROJECTS\\",
};

// The "CONFIG" keys a save writes itself; every other key of a loaded project is kept as it was.
const char* const OwnConfigKeys[] = {
    "HARDWARE", "DEVICE",       "EEPROMFILE", "FLASHFILE",  "FUSES",      "EXTFUSES",  "HIGHFUSES",
    "LOCKBITS", "SERIALNUMBER", "SERIALLOC",  "SERIALMODE", "SERIALSIZE", "PROGSPEED", "HARDWAREDIAG",
};

struct TNumberKey {
    const char* Section;
    const char* Key;
    std::int64_t Min;
    std::int64_t Max;
};

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// The serial form keeps its numbers as 32-bit patterns: either reading of one is a number it takes.
constexpr std::int64_t Uint32Max = std::numeric_limits<std::uint32_t>::max();

// Whole numbers a project holds, with the values their users take.
constexpr TNumberKey NumberKeys[] = {
    {"CONFIG", "SERIALNUMBER", Int32Min, Uint32Max},
    {"CONFIG", "SERIALLOC", Int32Min, Uint32Max},
    {"CONFIG", "SERIALMODE", 0, 2},
    {"CONFIG", "SERIALSIZE", 0, 2},
    {"CONFIG", "PROGSPEED", 0, 7},
    {"Calibration", "Located", 0, 5},
    {"Calibration", "Location", -1, Int32Max},
};

// The first entry of that section and key ignoring case, as every read of the store finds it.
const TSetting* FindEntry(const TISPSettings& store, std::string_view section, std::string_view key) {
    for (const TSetting& entry : store.Entries())
        if (SameTextAscii(entry.Key, key) && SameTextAscii(entry.Section, section)) return &entry;
    return nullptr;
}

std::string Named(std::string_view section, std::string_view key, const TSettingValue& value) {
    return "[" + std::string(section) + "] " + std::string(key) + " = \"" + value.Text() + "\"";
}

void CheckNumber(const TISPSettings& store, const TNumberKey& rule, std::vector<std::string>& problems) {
    const TSetting* entry = FindEntry(store, rule.Section, rule.Key);
    if (!entry) return;
    const std::optional<std::int64_t> number = entry->Value.Integer();
    if (!number || *number < rule.Min || *number > rule.Max)
        problems.push_back(Named(rule.Section, rule.Key, entry->Value) + " is not a whole number from " +
                           std::to_string(rule.Min) + " to " + std::to_string(rule.Max));
}

void CheckBoolean(const TSetting& entry, std::vector<std::string>& problems) {
    if (!entry.Value.Boolean())
        problems.push_back(Named(entry.Section, entry.Key, entry.Value) + " is neither True nor False");
}

// Eight characters '0' or '1', bit 7 first; a missing key stands for all bits unprogrammed.
std::string BitString(const TISPSettings& store, const char* key, std::vector<std::string>& problems) {
    const TSetting* entry = FindEntry(store, ConfigSection, key);
    if (!entry) return AllBitsOne;
    const std::string bits = entry->Value.Text();
    if (bits.size() != 8 || bits.find_first_not_of("01") != std::string::npos)
        problems.push_back(Named(ConfigSection, key, entry->Value) + " is not eight bits 0 or 1");
    return bits;
}

// Image files are only ever opened for reading.
bool IsReadableFile(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return false;
    return std::ifstream(name, std::ios::binary).is_open();
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// The version a file states itself; 0 when it states none or no number.
std::int64_t FileVersion(const TIniFile& file) {
    return TSettingValue(file.ReadString(ProjectSection, "Version", "")).Integer().value_or(0);
}

bool IsOwnConfigKey(const TSetting& entry) {
    if (!SameTextAscii(entry.Section, ConfigSection)) return false;
    for (const char* key : OwnConfigKeys)
        if (SameTextAscii(entry.Key, key)) return true;
    return false;
}

} // namespace

struct TMain::TProjectValues {
    std::string Hardware;
    std::string Device;
    std::string FlashFile;
    std::string EEPROMFile;
    std::string Fuses = AllBitsOne;
    std::string ExtFuses = AllBitsOne;
    std::string HighFuses = AllBitsOne;
    std::string LockBits = AllBitsOne;
    std::uint8_t ProgSpeed = 0;
    bool HardwareDiagnostics = false;
};

void TMain::CreateProjectForms() {
    LoadConfigForm =
        new TLoadConfigForm([this](const std::function<void()>& handler) { Dispatch(handler); }, this);
    for (TFileDialog* dialog : {&OpenDialog1, &SaveDialog1}) {
        dialog->Filter = ProjectFilter;
        dialog->DefaultExt = ProjectExt;
    }
    OpenDialog1.Title = "Load Project Settings";
    SaveDialog1.Title = "Save Project Settings";
    HardwareDiagnostics1 = FindAction("HardwareDiagnostics1");
    HardwareDiagnostics1->setVisible(false);
}

bool TMain::ProjectLoadUpdate() {
    return !Working();
}

bool TMain::SaveWorkspaceUpdate() {
    return Project && Project->Device() && CanOperate();
}

// Reads what the store holds after a project went into it, as the window will apply it, and refuses
// the whole project when any of it is wrong.
TMain::TProjectValues TMain::CheckedProjectValues(const TISPSettings& store, const std::string& origin,
                                                  bool whole) const {
    std::vector<std::string> problems;
    TProjectValues values;
    values.Hardware = store.ReadString(ConfigSection, "HARDWARE", "");
    values.Device = store.ReadString(ConfigSection, "DEVICE", "");

    // The device switch keeps the programmer, and so its kind, when no hardware is named.
    const ProgrammerKind kind = values.Hardware.empty() && Programmer
                                    ? Programmer->ProgrammerKind()
                                    : GetHardwareKind(IndexOfHardware(ValidHardwareName(values.Hardware)));
    const TDevice* device = values.Device.empty() ? DeviceList->FindFirstForKind(kind)
                                                  : DeviceList->FindByName(values.Device, kind);
    if (!device) {
        problems.push_back(Named(ConfigSection, "DEVICE", values.Device) +
                           " names no device of the hardware " + ValidHardwareName(values.Hardware));
    } else {
        const auto checkImage = [&](const char* key, std::int32_t size, std::string& name) {
            name = store.ReadString(ConfigSection, key, "");
            if (size != 0 && !name.empty() && !IsReadableFile(name))
                problems.push_back(Named(ConfigSection, key, name) + ": no such file can be read");
        };
        checkImage("EEPROMFILE", device->EEPROMSize, values.EEPROMFile);
        checkImage("FLASHFILE", device->FlashSize, values.FlashFile);
        if (device->HasFeature(kind, dfWriteLowFuse)) values.Fuses = BitString(store, "FUSES", problems);
        if (device->HasFeature(kind, dfExtendedFuse))
            values.ExtFuses = BitString(store, "EXTFUSES", problems);
        if (device->HasFeature(kind, dfHighFuse)) values.HighFuses = BitString(store, "HIGHFUSES", problems);
        values.LockBits = BitString(store, "LOCKBITS", problems);
    }
    if (whole) {
        for (const TNumberKey& rule : NumberKeys)
            CheckNumber(store, rule, problems);
        if (const TSetting* entry = FindEntry(store, ConfigSection, "HARDWAREDIAG"))
            CheckBoolean(*entry, problems);
        for (const TSetting& entry : store.Entries())
            if (SameTextAscii(entry.Section, AutoProgramSection)) CheckBoolean(entry, problems);
        values.ProgSpeed = static_cast<std::uint8_t>(store.ReadInteger(ConfigSection, "PROGSPEED", 0));
        values.HardwareDiagnostics = store.ReadBoolean(ConfigSection, "HARDWAREDIAG", false);
    }
    if (!problems.empty())
        throw EISPException("Project not loaded: " + origin + ": " + Joined(problems, "; "), "", "");
    return values;
}

void TMain::ApplyFuseValues(const TProjectValues& values) {
    if (DeviceHas(dfWriteLowFuse)) FFusePage->SetFusesValue(values.Fuses);
    if (DeviceHas(dfExtendedFuse)) FFusePage->SetExtFusesValue(values.ExtFuses);
    FFusePage->SetLockBitsValue(values.LockBits, "");
    if (DeviceHas(dfHighFuse)) FFusePage->SetHighFusesValue(values.HighFuses);
}

// The views show what was applied; the chip in the cable is read and named.
void TMain::ConnectProject(bool saveSettings) {
    FlashViewer->update();
    EEPROMViewer->update();
    FlashTabShow();
    ProcessMessages();
    if (saveSettings) Programmer->SaveSettings();
    Programmer->Open();
    ReportSignature();
}

// The project's end message says whether every image file it names was loaded.
bool TMain::EndProjectLoad(const std::vector<std::string>& notLoaded) {
    if (notLoaded.empty()) {
        EndOp("Project Load Complete", "");
        return true;
    }
    FailOp("Project Load Incomplete - files not loaded: " + Joined(notLoaded, ", "), "");
    return false;
}

bool TMain::LoadProjectFile(const std::string& fileName) {
    if (!Project) Project = std::make_unique<TPiroxProject>();
    StartOp("Loading Project", "");

    // The project's auto-program steps and version become the environment's.
    const TIniFile file = ReadProjectFile(fileName);
    TISPSettings staged = Settings;
    staged.DeleteSection(EnvironmentGroup, AutoProgramSection);
    staged.LoadGroup(file, ProjectGroup);
    staged.SetSectionGroup(AutoProgramSection, EnvironmentGroup);
    staged.SetSectionGroup(ProjectSection, EnvironmentGroup);
    if (FileVersion(file) == 0)
        staged.WriteValue(ProjectSection, "Version", OldProjectVersion, EnvironmentGroup);
    const TProjectValues values = CheckedProjectValues(staged, fileName, true);
    Settings = std::move(staged);

    SwitchDevice(values.Device, values.Hardware);
    LoadFlashd.FileName = values.FlashFile;
    LoadEEPROMD.FileName = values.EEPROMFile;
    std::vector<std::string> notLoaded;
    if (!values.EEPROMFile.empty() && DeviceHasMemory(false) && !LoadEEPROMFile(values.EEPROMFile))
        notLoaded.push_back(values.EEPROMFile);
    if (!values.FlashFile.empty() && DeviceHasMemory(true) && !LoadFlashFile(values.FlashFile))
        notLoaded.push_back(values.FlashFile);
    // A driver section in the project has already replaced the environment's values of its names.
    Programmer->LoadSettings();
    ApplyFuseValues(values);
    SerialNum->LoadSettings(Settings);
    SpeedIndex = values.ProgSpeed;
    HardwareDiagnostics1->setChecked(values.HardwareDiagnostics);
    ConnectProject(true);
    return EndProjectLoad(notLoaded);
}

void TMain::SaveProjectFile(const std::string& fileName) {
    if (!Project || !Project->Device() || !Programmer || !FFusePage)
        throw Exception("There is no project to save");
    // The driver's settings belong to the environment, not to the project.
    Programmer->SaveSettings();

    // Keys of a project loaded earlier that this device or these buffers no longer have must not be
    // written back, so the project's own keys are written afresh; the group keeps its order.
    std::vector<TSetting> kept;
    for (const TSetting& entry : Settings.Entries())
        if (entry.Group == ProjectGroup && !IsOwnConfigKey(entry)) kept.push_back(entry);
    Settings.DeleteGroup(ProjectGroup);
    for (TSetting& entry : kept)
        Settings.WriteValue(entry.Section, entry.Key, std::move(entry.Value), ProjectGroup);

    Settings.WriteValue(ConfigSection, "DEVICE", Project->Device()->Name, ProjectGroup);
    Settings.WriteValue(ConfigSection, "HARDWARE", Programmer->HardwareName, ProjectGroup);
    Settings.WriteValue(Environment, "LASTPROJECT", fileName, EnvironmentGroup);
    if (DeviceHasMemory(false) && !Project->EEPROMFileName().empty())
        Settings.WriteValue(ConfigSection, "EEPROMFILE", Project->EEPROMFileName(), ProjectGroup);
    if (!Project->FlashFileName().empty())
        Settings.WriteValue(ConfigSection, "FLASHFILE", Project->FlashFileName(), ProjectGroup);
    if (DeviceHas(dfWriteLowFuse))
        Settings.WriteValue(ConfigSection, "FUSES", FFusePage->GetFuses(ForSaving), ProjectGroup);
    if (DeviceHas(dfExtendedFuse))
        Settings.WriteValue(ConfigSection, "EXTFUSES", FFusePage->GetExtFuses(ForSaving), ProjectGroup);
    if (DeviceHas(dfHighFuse))
        Settings.WriteValue(ConfigSection, "HIGHFUSES", FFusePage->GetHighFuses(ForSaving), ProjectGroup);
    Settings.WriteValue(ConfigSection, "LOCKBITS", ByteToBinStr(FFusePage->GetLockBits()), ProjectGroup);
    SerialNum->SaveSettings(Settings);
    Settings.WriteValue(ConfigSection, "PROGSPEED", SpeedIndex, ProjectGroup);
    Settings.WriteValue(ConfigSection, "HARDWAREDIAG", HardwareDiagnostics1->isChecked(), ProjectGroup);
    Settings.WriteValue(ProjectSection, "Version", ProjectVersion, ProjectGroup);
    Settings.SetSectionGroup(AutoProgramSection, ProjectGroup);

    // The version goes into the file even when the store keeps it with the environment. The save
    // replaces every section, so whatever is there now is not read.
    TIniFile file(fileName, "");
    THeldIniFile held(file);
    Settings.SaveGroup(held, ProjectGroup);
    file.WriteString(ProjectSection, "Version", std::to_string(ProjectVersion));
    file.UpdateFile();
}

void TMain::LoadWorkSpaceExecute() {
    if (!Prompts().OpenFileName(OpenDialog1) || OpenDialog1.FileName.empty()) return;
    const std::string fileName = OpenDialog1.FileName;
    StartOp("Loading Workspace", "");
    const bool complete = LoadProjectFile(fileName);
    FProjectPath = fileName;
    if (complete) EndOp("Workspace loaded successfully", "");
}

void TMain::SaveWorkspaceExecute() {
    if (!Prompts().SaveFileName(SaveDialog1) || SaveDialog1.FileName.empty()) return;
    const std::string fileName = SaveDialog1.FileName;
    StartOp("Saving Project Settings", "");
    SaveProjectFile(fileName);
    FProjectPath = fileName;
    EndOp("Workspace Saved successfully", "");
}

void TMain::ImportoldHalvexprojects1Click() {
    std::string path;
    if (!LoadConfigForm->Execute(path, OldProjectKeys, TLoadConfigForm::LoadMode)) return;
    StartOp("Loading Workspace", "");
    if (!Project) Project = std::make_unique<TPiroxProject>();
    StartOp("Loading Project", "");

    TISPSettings staged = Settings;
    staged.DeleteSection(EnvironmentGroup, AutoProgramSection);
    staged.LoadGroup(TRegIniFile(path), ProjectGroup);
    staged.SetSectionGroup(AutoProgramSection, EnvironmentGroup);
    const TProjectValues values = CheckedProjectValues(staged, path, false);
    Settings = std::move(staged);
    FProjectPath = path;

    SwitchDevice(values.Device, values.Hardware);
    std::vector<std::string> notLoaded;
    if (!values.EEPROMFile.empty() && DeviceHasMemory(false) && !ImportEEPROMFile(values.EEPROMFile))
        notLoaded.push_back(values.EEPROMFile);
    if (!values.FlashFile.empty() && DeviceHasMemory(true) && !ImportFlashFile(values.FlashFile))
        notLoaded.push_back(values.FlashFile);
    Programmer->LoadSettings();
    ApplyFuseValues(values);
    ConnectProject(false);
    if (EndProjectLoad(notLoaded)) EndOp("Workspace loaded successfully", "");
}
