#pragma once
// The supported devices: sizes, signatures, delays, fuse descriptions and capabilities, per set of
// programmer kinds, collected once at start-up in the read-only global DeviceList.

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A set of hardware kinds, one bit per kind; two sets match when they share a bit.
using ProgrammerKind = std::uint8_t;

// Capability bits of an option's Features.
constexpr std::uint32_t dfDataPolling = 0x000001;
constexpr std::uint32_t dfReadLowFuse = 0x000002;
constexpr std::uint32_t dfWriteLowFuse = 0x000004;
constexpr std::uint32_t dfReadLockBits = 0x000008;
constexpr std::uint32_t dfWriteLockBits = 0x000010;
constexpr std::uint32_t dfProgEnableEcho = 0x000020;
constexpr std::uint32_t dfCalibrationByte = 0x000040;
constexpr std::uint32_t dfFlashPaged = 0x000100;
constexpr std::uint32_t dfExtendedFuse = 0x000200;
constexpr std::uint32_t dfHighFuse = 0x000800;
constexpr std::uint32_t dfExtendedAddress = 0x002000;
constexpr std::uint32_t dfCalibrationBytes = 0x008000;
constexpr std::uint32_t dfNoFlashWrite = 0x010000;
constexpr std::uint32_t dfExtFuseViaHigh = 0x040000;
constexpr std::uint32_t dfEEPROMPaged = 0x080000;
constexpr std::uint32_t dfProgrammerOption8 = 0x100000;
constexpr std::uint32_t dfOlderDevice = 0x200000;

// The page that edits a device's fuses; the fuse pages map each value to their class.
enum class TFuseFormClass {
    TBaseFuseForm,
    Tatmega128f,
    Tfmega103,
    Tftiny1011,
    Tftiny2,
    Tf8535tiny22,
    Tfmega83163
};

// Default delays of one option.
class TTimings {
public:
    TTimings(std::uint8_t eraseDelay, std::uint8_t flashDelay, std::uint8_t eepromDelay)
        : EraseDelay(eraseDelay), EEPROMDelay(eepromDelay), FlashDelay(flashDelay) {}

    std::uint8_t EraseDelay;  // units of 5 ms
    std::uint8_t EEPROMDelay; // ms
    std::uint8_t FlashDelay;  // units of 5 ms; fuse and lock writes wait the same number in ms
};

// One programmable byte: its instruction templates, its read and write layouts and its factory value.
class TFuseOptions {
public:
    TFuseOptions(std::string writeLayout, std::string readLayout, std::string writeTemplate,
                 std::string readTemplate, std::string defaultValue)
        : WriteTemplate(std::move(writeTemplate)), ReadTemplate(std::move(readTemplate)),
          ReadLayout(std::move(readLayout)), WriteLayout(std::move(writeLayout)),
          Default(std::move(defaultValue)) {}
    virtual ~TFuseOptions() = default;

    std::string WriteTemplate;
    std::string ReadTemplate;
    std::string ReadLayout;
    std::string WriteLayout;
    std::string Default;
};

class TExtFuses : public TFuseOptions {
    using TFuseOptions::TFuseOptions;
};
class THighFuses : public TFuseOptions {
    using TFuseOptions::TFuseOptions;
};
class TLockBits : public TFuseOptions {
    using TFuseOptions::TFuseOptions;
};

// The properties of a device for a set of hardware kinds; a missing fuse description is null.
class TDeviceOptions {
public:
    TDeviceOptions(ProgrammerKind kindMask, std::uint32_t features, std::unique_ptr<TFuseOptions> lowFuses,
                   std::unique_ptr<TLockBits> lockBits, std::unique_ptr<TExtFuses> extFuses,
                   std::unique_ptr<THighFuses> highFuses, TTimings timings)
        : KindMask(kindMask), Timings(timings), LowFuses(std::move(lowFuses)), LockBits(std::move(lockBits)),
          ExtFuses(std::move(extFuses)), HighFuses(std::move(highFuses)), Features(features) {}

    ProgrammerKind KindMask; // empty matches no kind
    TTimings Timings;
    std::unique_ptr<TFuseOptions> LowFuses;
    std::unique_ptr<TLockBits> LockBits;
    std::unique_ptr<TExtFuses> ExtFuses;
    std::unique_ptr<THighFuses> HighFuses;
    std::uint32_t Features;
    // Values whose write completion polling cannot see; such a write waits the full delay.
    std::bitset<256> NoPollValues;
};

class TDevice {
public:
    // The defaults come from the first option's timings even when its mask matches no kind.
    // Raises std::invalid_argument without options.
    TDevice(std::string name, ProgrammerKind kinds, std::int32_t calibrationBytes, std::int32_t flashSize,
            std::int32_t eepromSize, std::vector<std::unique_ptr<TDeviceOptions>> options);

    void AddSignatures(const std::vector<std::string>& signatures);
    void AddOptions(std::unique_ptr<TDeviceOptions> option);

    void SetName(std::string name) { Name = std::move(name); }
    void SetFlashSize(std::int32_t size) { FlashSize = size; }
    void SetEEPROMSize(std::int32_t size) { EEPROMSize = size; }
    void SetCalibrationBytes(std::int32_t count) { CalibrationBytes = count; }
    void SetKinds(ProgrammerKind kinds) { Kinds = kinds; }
    void SetFlashPageSize(std::int32_t size) { FlashPageSize = size; }
    void SetEEPROMPageSize(std::int32_t size) { EEPROMPageSize = size; }
    void SetDefaultFlashDelay(std::int32_t delay) { DefaultFlashDelay = delay; }
    void SetDefaultEEPROMDelay(std::int32_t delay) { DefaultEEPROMDelay = delay; }
    void SetDefaultEraseDelay(std::int32_t delay) { DefaultEraseDelay = delay; }
    void SetBootSizeText(std::string text) { BootSizeText = std::move(text); }
    void SetClockText(std::string text) { ClockText = std::move(text); }
    void SetBODText(std::string text) { BODText = std::move(text); }
    void SetFuseFormCreator(TFuseFormClass page) { FuseFormCreator = page; }

    // The last option whose mask shares a bit with kind; null when none does.
    const TDeviceOptions* GetOptions(ProgrammerKind kind) const;
    // True when that option has any of the bits.
    bool HasFeature(ProgrammerKind kind, std::uint32_t bits) const;
    // Exact comparison: signatures are upper-case hex.
    bool HasSignature(std::string_view signature) const;
    // The signatures joined by " - ".
    std::string SignaturesText() const;

    std::int32_t FlashSize;
    std::int32_t EEPROMSize; // 0: no EEPROM
    std::string Name;
    ProgrammerKind Kinds;
    std::int32_t FlashPageSize = 0; // 0: written byte by byte
    std::int32_t EEPROMPageSize = 0;
    std::string BootSizeText;
    std::string ClockText;
    std::string BODText;
    std::int32_t DefaultEEPROMDelay;
    std::int32_t DefaultFlashDelay;
    std::int32_t DefaultEraseDelay;
    std::int32_t CalibrationBytes;
    TFuseFormClass FuseFormCreator = TFuseFormClass::TBaseFuseForm;
    std::vector<std::string> Signatures;
    std::vector<std::unique_ptr<TDeviceOptions>> Options;
};

class TDeviceList {
public:
    void Add(std::unique_ptr<TDevice> device);
    int Count() const { return static_cast<int>(Items.size()); }
    // Raises std::out_of_range outside 0..Count-1.
    const TDevice& GetItem(int index) const;
    // The device added last, for the table builder; raises std::out_of_range when empty.
    TDevice& Last();
    // The first device in list order offered to kind; null when none.
    const TDevice* FindFirstForKind(ProgrammerKind kind) const;
    // Names of the devices offered to kind, sorted ignoring ASCII case (stable).
    std::vector<std::string> NamesForKind(ProgrammerKind kind) const;
    // The last device offered to kind whose name equals name ignoring ASCII case; null when none.
    const TDevice* FindByName(std::string_view name, ProgrammerKind kind) const;

private:
    std::vector<std::unique_ptr<TDevice>> Items;
};

// Built by CreateDeviceList at start-up, before any window; read-only and never freed afterwards.
extern const TDeviceList* DeviceList;
// Builds the list on its first call and sets DeviceList; later calls do nothing.
void CreateDeviceList();
// Appends the compiled-in devices in table order.
void BuildDeviceList(TDeviceList& list);
