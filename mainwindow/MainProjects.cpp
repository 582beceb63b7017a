// Project files: every setting of one programming job kept as an INI file (the settings store's
// project group), loaded into the window and saved from it; and the import of the projects that
// older versions kept in the registry.
//
// A project is read into a copy of the store and checked whole before the window takes it, so a
// hand-edited file with a bad value, an unknown device or a missing image file is refused with what
// is wrong and leaves the window, its buffers and the store as they were. The check reads the image
// files, and the load applies what it read: a file that changes or goes in between changes nothing.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "dialogs/LoadConfigForm.h"
#include "dialogs/SerialBytes.h"
#include "dialogs/SerialNumbers.h"
#include "formats/TextFile.h"
#include "fuses/BaseFusePage.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"
#include "platform/IniFile.h"
#include "platform/ProjectFile.h"
#include "platform/RegIniFile.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ParallelPortDriver.h"

#include <QAction>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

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

struct TNumberRule {
    const char* Key;
    std::int64_t Min;
    std::int64_t Max;
};

struct TNumberKey {
    const char* Section;
    TNumberRule Rule;
};

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// The serial form keeps its numbers as 32-bit patterns: either reading of one is a number it takes.
constexpr std::int64_t Uint32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t Uint16Max = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t Uint8Max = std::numeric_limits<std::uint8_t>::max();
// The serial form's location field holds six hexadecimal digits.
constexpr std::int64_t SerialLocationMax = 0xFFFFFF;

// Whole numbers that only a project file applies, with the values their users take.
constexpr TNumberKey ProjectNumbers[] = {
    {"CONFIG", {"SERIALNUMBER", Int32Min, Uint32Max}},
    {"CONFIG", {"SERIALLOC", 0, SerialLocationMax}},
    {"CONFIG", {"SERIALMODE", 0, 2}},
    {"CONFIG", {"SERIALSIZE", 0, 2}},
    {"CONFIG", {"PROGSPEED", 0, 7}},
};

// Whole numbers that every project, old ones included, leaves in the store for later use.
constexpr TNumberKey StoredNumbers[] = {
    {"Calibration", {"Located", 0, 5}},
    {"Calibration", {"Location", -1, Int32Max}},
};

// The programmer's own settings, in the section named after its hardware.
constexpr TNumberRule ProgrammerNumbers[] = {
    {"BASEPORT", 0, Uint16Max},  {"SCKSLOWDOWN", 0, 7},        {"FLASHTIME", 0, Uint8Max},
    {"EEPROMTIME", 0, Uint8Max}, {"RESETDELAY", 0, Uint16Max},
};
const char* const ProgrammerFlags[] = {"PARTIALWRITE", "FUSEWARNING", "POPUPWARNING"};

std::string Named(std::string_view section, std::string_view key, const TSettingValue& value) {
    return "[" + std::string(section) + "] " + std::string(key) + " = \"" + value.Text() + "\"";
}

void CheckNumber(const TISPSettings& store, std::string_view section, const TNumberRule& rule,
                 std::vector<std::string>& problems) {
    const TSetting* entry = store.Find(section, rule.Key);
    if (!entry) return;
    const std::optional<std::int64_t> number = entry->Value.Integer();
    if (!number || *number < rule.Min || *number > rule.Max)
        problems.push_back(Named(section, rule.Key, entry->Value) + " is not a whole number from " +
                           std::to_string(rule.Min) + " to " + std::to_string(rule.Max));
}

void CheckNumbers(const TISPSettings& store, std::span<const TNumberKey> keys,
                  std::vector<std::string>& problems) {
    for (const TNumberKey& key : keys)
        CheckNumber(store, key.Section, key.Rule, problems);
}

void CheckBoolean(const TSetting& entry, std::vector<std::string>& problems) {
    if (!entry.Value.Boolean())
        problems.push_back(Named(entry.Section, entry.Key, entry.Value) + " is neither True nor False");
}

void CheckProgrammerSection(const TISPSettings& store, const std::string& hardware,
                            std::vector<std::string>& problems) {
    for (const TNumberRule& rule : ProgrammerNumbers)
        CheckNumber(store, hardware, rule, problems);
    for (const char* key : ProgrammerFlags)
        if (const TSetting* entry = store.Find(hardware, key)) CheckBoolean(*entry, problems);
}

// A serial that is written must lie wholly inside the memory it goes to.
void CheckSerialPlace(const TISPSettings& store, const TDevice& device, std::vector<std::string>& problems) {
    const std::int64_t mode = store.ReadInteger(ConfigSection, "SERIALMODE", sm_Disabled);
    const std::int64_t size = store.ReadInteger(ConfigSection, "SERIALSIZE", 0);
    const std::int64_t location = store.ReadInteger(ConfigSection, "SERIALLOC", 0);
    // Numbers outside their ranges are named already.
    if ((mode != sm_Flash && mode != sm_EEPROM) || size < 0 || size > 2 || location < 0 ||
        location > SerialLocationMax)
        return;
    const bool flash = mode == sm_Flash;
    const std::int32_t memory = flash ? device.FlashSize : device.EEPROMSize;
    const int width = SerialWidth(static_cast<int>(size));
    if (!SerialFits(static_cast<std::uint32_t>(memory), static_cast<std::uint32_t>(location), width))
        problems.push_back(Named(ConfigSection, "SERIALLOC", location) + ": " + std::to_string(width) +
                           " serial bytes from there do not fit in the " + std::to_string(memory) +
                           " bytes of " + (flash ? "flash" : "EEPROM") + " of the " + device.Name);
}

// Eight characters '0' or '1', bit 7 first; a missing key stands for all bits unprogrammed.
std::string BitString(const TISPSettings& store, const char* key, std::vector<std::string>& problems) {
    const TSetting* entry = store.Find(ConfigSection, key);
    if (!entry) return AllBitsOne;
    const std::string bits = entry->Value.Text();
    if (bits.size() != 8 || bits.find_first_not_of("01") != std::string::npos)
        problems.push_back(Named(ConfigSection, key, entry->Value) + " is not eight bits 0 or 1");
    return bits;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// The version a project states itself; 0 when it states none or no number.
std::int64_t StatedVersion(const TSettingsPlace& place) {
    for (const TNameValue& line : place.ReadSectionValues(ProjectSection))
        if (SameTextAscii(line.Name, "Version")) return TSettingValue(line.Value).Integer().value_or(0);
    return 0;
}

// The store with a project in it: the project's entries form the project group, its auto-program
// steps and version become the environment's, and a project that states no version has its steps
// in the old numbering.
TISPSettings WithProject(const TISPSettings& store, const TSettingsPlace& place) {
    TISPSettings staged = store;
    staged.DeleteSection(EnvironmentGroup, AutoProgramSection);
    staged.LoadGroup(place, ProjectGroup);
    staged.SetSectionGroup(AutoProgramSection, EnvironmentGroup);
    staged.SetSectionGroup(ProjectSection, EnvironmentGroup);
    if (StatedVersion(place) == 0)
        staged.WriteValue(ProjectSection, "Version", OldProjectVersion, EnvironmentGroup);
    return staged;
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
    TImageText Flash;
    TImageText EEPROM;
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
    const bool keepsProgrammer = values.Hardware.empty() && Programmer;
    const std::string hardware =
        keepsProgrammer ? Programmer->HardwareName : ValidHardwareName(values.Hardware);
    const ProgrammerKind kind =
        keepsProgrammer ? Programmer->ProgrammerKind() : GetHardwareKind(IndexOfHardware(hardware));
    const TDevice* device = values.Device.empty() ? DeviceList->FindFirstForKind(kind)
                                                  : DeviceList->FindByName(values.Device, kind);
    if (!device) {
        problems.push_back(Named(ConfigSection, "DEVICE", values.Device) +
                           " names no device of the hardware " + hardware);
    } else {
        // Read now, so that what loads is what was checked.
        const auto readImage = [&](const char* key, std::int32_t size, TImageText& image) {
            image.FileName = store.ReadString(ConfigSection, key, "");
            if (size == 0 || image.FileName.empty()) return;
            try {
                image.Contents = ReadTextFile(image.FileName);
            } catch (const EFileLoader& e) {
                problems.push_back("[" + std::string(ConfigSection) + "] " + key + ": " + e.Message);
            }
        };
        readImage("EEPROMFILE", device->EEPROMSize, values.EEPROM);
        readImage("FLASHFILE", device->FlashSize, values.Flash);
        if (device->HasFeature(kind, dfWriteLowFuse)) values.Fuses = BitString(store, "FUSES", problems);
        if (device->HasFeature(kind, dfExtendedFuse))
            values.ExtFuses = BitString(store, "EXTFUSES", problems);
        if (device->HasFeature(kind, dfHighFuse)) values.HighFuses = BitString(store, "HIGHFUSES", problems);
        values.LockBits = BitString(store, "LOCKBITS", problems);
        if (whole) CheckSerialPlace(store, *device, problems);
    }
    CheckProgrammerSection(store, hardware, problems);
    CheckNumbers(store, StoredNumbers, problems);
    for (const TSetting& entry : store.Entries())
        if (SameTextAscii(entry.Section, AutoProgramSection)) CheckBoolean(entry, problems);
    if (whole) {
        CheckNumbers(store, ProjectNumbers, problems);
        if (const TSetting* entry = store.Find(ConfigSection, "HARDWAREDIAG")) CheckBoolean(*entry, problems);
        values.ProgSpeed = static_cast<std::uint8_t>(store.ReadInteger(ConfigSection, "PROGSPEED", 0));
        values.HardwareDiagnostics = store.ReadBoolean(ConfigSection, "HARDWAREDIAG", false);
    }
    if (!problems.empty())
        throw EISPException("Project not loaded: " + origin + ": " + Joined(problems, "; "), "", "");
    return values;
}

// The switch closes the old programmer, which saves its settings into the store; the project goes
// into the store only after that, so that a programmer section it brings is the one in force.
void TMain::BindProject(const TProjectValues& values, const TSettingsPlace& place) {
    SwitchDevice(values.Device, values.Hardware);
    Settings = WithProject(Settings, place);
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

    const TIniFile file = ReadProjectFile(fileName);
    const TProjectValues values = CheckedProjectValues(WithProject(Settings, file), fileName, true);
    BindProject(values, file);
    LoadFlashd.FileName = values.Flash.FileName;
    LoadEEPROMD.FileName = values.EEPROM.FileName;
    std::vector<std::string> notLoaded;
    if (!values.EEPROM.FileName.empty() && DeviceHasMemory(false) && !LoadEEPROMImage(values.EEPROM))
        notLoaded.push_back(values.EEPROM.FileName);
    if (!values.Flash.FileName.empty() && DeviceHasMemory(true) && !LoadFlashImage(values.Flash))
        notLoaded.push_back(values.Flash.FileName);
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
    // Everything goes into a copy of the store first: a save that cannot write its file changes nothing.
    TISPSettings next = Settings;

    // Keys of a project loaded earlier that this device or these buffers no longer have must not be
    // written back, so the project's own keys are written afresh; the group keeps its order.
    std::vector<TSetting> kept;
    for (const TSetting& entry : next.Entries())
        if (entry.Group == ProjectGroup && !IsOwnConfigKey(entry)) kept.push_back(entry);
    next.DeleteGroup(ProjectGroup);
    for (TSetting& entry : kept)
        next.WriteValue(entry.Section, entry.Key, std::move(entry.Value), ProjectGroup);

    next.WriteValue(ConfigSection, "DEVICE", Project->Device()->Name, ProjectGroup);
    next.WriteValue(ConfigSection, "HARDWARE", Programmer->HardwareName, ProjectGroup);
    next.WriteValue(Environment, "LASTPROJECT", fileName, EnvironmentGroup);
    if (DeviceHasMemory(false) && !Project->EEPROMFileName().empty())
        next.WriteValue(ConfigSection, "EEPROMFILE", Project->EEPROMFileName(), ProjectGroup);
    if (!Project->FlashFileName().empty())
        next.WriteValue(ConfigSection, "FLASHFILE", Project->FlashFileName(), ProjectGroup);
    if (DeviceHas(dfWriteLowFuse))
        next.WriteValue(ConfigSection, "FUSES", FFusePage->GetFuses(ForSaving), ProjectGroup);
    if (DeviceHas(dfExtendedFuse))
        next.WriteValue(ConfigSection, "EXTFUSES", FFusePage->GetExtFuses(ForSaving), ProjectGroup);
    if (DeviceHas(dfHighFuse))
        next.WriteValue(ConfigSection, "HIGHFUSES", FFusePage->GetHighFuses(ForSaving), ProjectGroup);
    next.WriteValue(ConfigSection, "LOCKBITS", ByteToBinStr(FFusePage->GetLockBits()), ProjectGroup);
    SerialNum->SaveSettings(next);
    next.WriteValue(ConfigSection, "PROGSPEED", SpeedIndex, ProjectGroup);
    next.WriteValue(ConfigSection, "HARDWAREDIAG", HardwareDiagnostics1->isChecked(), ProjectGroup);

    // The file carries the auto-program steps, which stay the environment's. Its version goes into the
    // file only: the environment keeps the numbering it reads its own steps with. The save replaces
    // every section, so whatever the file holds now is not read.
    TISPSettings written = next;
    written.SetSectionGroup(AutoProgramSection, ProjectGroup);
    TIniFile file(fileName, "");
    THeldIniFile held(file);
    written.SaveGroup(held, ProjectGroup);
    file.WriteString(ProjectSection, "Version", std::to_string(ProjectVersion));
    file.UpdateFile();

    Settings = std::move(next);
    // The driver's settings belong to the environment, not to the project.
    Programmer->SaveSettings();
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

    const TRegIniFile place(path);
    const TProjectValues values = CheckedProjectValues(WithProject(Settings, place), path, false);
    FProjectPath = path;
    BindProject(values, place);
    std::vector<std::string> notLoaded;
    if (!values.EEPROM.FileName.empty() && DeviceHasMemory(false) && !ImportEEPROMImage(values.EEPROM))
        notLoaded.push_back(values.EEPROM.FileName);
    if (!values.Flash.FileName.empty() && DeviceHasMemory(true) && !ImportFlashImage(values.Flash))
        notLoaded.push_back(values.Flash.FileName);
    Programmer->LoadSettings();
    ApplyFuseValues(values);
    ConnectProject(false);
    if (EndProjectLoad(notLoaded)) EndOp("Workspace loaded successfully", "");
}
