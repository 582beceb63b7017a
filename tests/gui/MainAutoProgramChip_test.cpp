// The production run end to end: the window against the cable driver and a simulated ATmega128 on
// the virtual clock, its images reloaded from files on disk, the chip read back afterwards.

#include "AutoProgramSettings.h"
#include "ChipWindowRig.h"

#include "dialogs/AutoProgramDialog.h"
#include "dialogs/CalibrationLocationDialog.h"
#include "dialogs/SerialNumbers.h"
#include "formats/FileLoader.h"
#include "fuses/BaseFusePage.h"
#include "model/HexConversions.h"
#include "programmer/ParallelPortDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// ATmega128: 128 KB flash, 4 KB EEPROM, four calibration bytes.
constexpr std::uint32_t FlashSize = 0x20000;
constexpr std::uint32_t EEPROMSize = 0x1000;
const TBytes ChipCalibration = {0xA5, 0xA9, 0xAE, 0xB2};

class ProductionRun : public ChipWindowRig {
protected:
    void SetUp() override {
        ChipWindowRig::SetUp();
        Start("ATmega128");
        Window->SetFuseWarnings(false);
        Speed = SpeedIndex;
    }
    void TearDown() override {
        SpeedIndex = Speed;
        ChipWindowRig::TearDown();
    }

    // The cable at another speed, as the setup dialog leaves it.
    void ReopenAtSpeed(std::uint8_t speed) {
        SpeedIndex = speed;
        Window->Programmer->Close();
        Window->Programmer->Open();
    }

    // An Intel hex file of `count` pattern bytes from address 0; the image it stands for.
    TBytes WriteImage(const std::string& path, std::uint32_t size, std::uint32_t count, std::uint8_t seed) {
        THexList image;
        image.SetSize(size);
        for (std::uint32_t a = 0; a < count; ++a)
            image.SetValue(a, static_cast<std::uint8_t>(a * 13 + seed));
        EXPECT_TRUE(TFileLoader::SaveToFile(path, image, ft_intel_hex32).Saved()) << path;
        TBytes bytes;
        for (std::uint32_t a = 0; a < size; ++a)
            bytes.push_back(image.GetValue(a));
        return bytes;
    }

    // F5, as the key runs it; the lines the run added to the status log.
    std::vector<std::string> Run() {
        const std::size_t before = Log().size();
        Window->Dispatch([this] { Trigger("AutoProgram"); });
        const std::vector<std::string> log = Log();
        return {log.begin() + static_cast<std::ptrdiff_t>(before), log.end()};
    }

    // The seconds at the end of a frame's closing line ("... - MM:SS").
    static std::optional<int> Seconds(const std::string& line) {
        if (line.size() < 8 || line.compare(line.size() - 8, 3, " - ") != 0 || line[line.size() - 3] != ':')
            return std::nullopt;
        return std::stoi(line.substr(line.size() - 5, 2)) * 60 + std::stoi(line.substr(line.size() - 2));
    }
    // The whole seconds the steps of a run reported, summed; the completion line not counted.
    static int StepSeconds(const std::vector<std::string>& run) {
        int total = 0;
        for (const std::string& line : run)
            if (line.rfind("Auto Program: Complete", 0) != 0) total += Seconds(line).value_or(0);
        return total;
    }
    static std::string TimeText(int seconds) {
        const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        return two(seconds / 60) + ":" + two(seconds % 60);
    }

    void NumberSerials(std::uint32_t last, std::uint32_t location) {
        TSerialNum& form = *Window->SerialNum;
        form.SetMode(sm_Flash);
        form.SetSizeItem(2);
        form.SetSerialLocation(location);
        form.SetCurrentSerial(last);
    }

    static void Put(TBytes& image, std::uint32_t at, const TBytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + at);
    }

    std::uint8_t Speed = 0;
};

TEST_F(ProductionRun, EveryStepLeavesTheChipHoldingImageSerialAndCalibration) {
    const std::string flashFile = PathOf("firmware.hex");
    const std::string eepromFile = PathOf("settings.hex");
    WriteImage(flashFile, FlashSize, 0x200, 1);
    WriteImage(eepromFile, EEPROMSize, 0x20, 2);
    ASSERT_TRUE(Window->LoadFlashFile(flashFile));
    ASSERT_TRUE(Window->LoadEEPROMFile(eepromFile));
    // The files change after they were loaded: the run programs what they hold now.
    TBytes flash = WriteImage(flashFile, FlashSize, 0x700, 3);
    const TBytes eeprom = WriteImage(eepromFile, EEPROMSize, 0x80, 4);

    ChooseSteps(Window->Settings, {as_ReloadFiles, as_EraseDevice, as_CopyCalibration, as_IncrementSerial,
                                   as_ProgramFlash, as_VerifyFlash, as_ProgramEEPROM, as_VerifyEEPROM,
                                   as_ProgramFuses, as_ProgramLockbits, as_Run});
    // "End of Flash" as a project for the smaller ATmega8 stored it.
    StoreCalibrationLocation(Window->Settings, cm_EndOfFlash, 0x1FFF);
    NumberSerials(0x00C0FFEE, 0x1000);
    TBaseFuseForm* page = Window->FusePage();
    ASSERT_NE(page, nullptr);
    page->SetFusesValue(ByteToBinStr(0xE4));
    page->SetHighFusesValue(ByteToBinStr(0x91));
    page->SetExtFusesValue(ByteToBinStr(0xFF));
    page->SetLockBitsValue(ByteToBinStr(0xFC), "");
    // The chip comes with something in it.
    std::fill(Chip->Flash().begin(), Chip->Flash().begin() + 0x800, 0x00);

    const std::vector<std::string> run = Run();

    Put(flash, 0x1000, {0x00, 0xC0, 0xFF, 0xEF});
    Put(flash, FlashSize - 4, ChipCalibration);
    EXPECT_EQ(Chip->Flash(), flash);
    EXPECT_EQ(Chip->Eeprom(), eeprom);
    EXPECT_EQ(Chip->Fuse(fkLow), 0xE4);
    EXPECT_EQ(Chip->Fuse(fkHigh), 0x91);
    EXPECT_EQ(Chip->Fuse(fkExt), 0xFF);
    EXPECT_EQ(Chip->Fuse(fkLock), 0xFC);
    EXPECT_FALSE(Chip->ProgrammingMode()); // released to run
    EXPECT_TRUE(Chip->Violations().empty());

    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run.back(),
              "Auto Program: Complete (1 devices programmed this session - " + TimeText(StepSeconds(run)));
    EXPECT_GT(StepSeconds(run), 0);
    EXPECT_EQ(Window->SerialNum->CurrentSerial(), 0x00C0FFEFu);
    EXPECT_EQ(Window->Settings.ReadInteger("Calibration", "Location", -1), FlashSize - 1);
}

TEST_F(ProductionRun, ThreeRunsWithTheMiddleOneFailingCountTwoAndEachSumsItsOwnSteps) {
    const std::string flashFile = PathOf("firmware.hex");
    TBytes flash = WriteImage(flashFile, FlashSize, 0x300, 5);
    ASSERT_TRUE(Window->LoadFlashFile(flashFile));
    ChooseSteps(Window->Settings,
                {as_ReloadFiles, as_EraseDevice, as_IncrementSerial, as_ProgramFlash, as_Run});
    NumberSerials(0, 0x400);
    // The slowest clock, so that programming takes whole seconds to sum.
    ReopenAtSpeed(7);

    const std::vector<std::string> first = Run();
    ASSERT_FALSE(first.empty());
    EXPECT_GT(StepSeconds(first), 0);
    EXPECT_EQ(first.back(),
              "Auto Program: Complete (1 devices programmed this session - " + TimeText(StepSeconds(first)));

    // No chip answers: the run fails at its first step that talks to it.
    Chip->SetPowered(false);
    const std::vector<std::string> second = Run();
    EXPECT_FALSE(RunCompleted(second));
    EXPECT_EQ(Window->StatusText().substr(0, 2), "2|");
    EXPECT_EQ(Window->RunCount(), 1);
    EXPECT_EQ(Window->SerialNum->CurrentSerial(), 1u);

    Chip->SetPowered(true);
    const std::vector<std::string> third = Run();
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third.back(),
              "Auto Program: Complete (2 devices programmed this session - " + TimeText(StepSeconds(third)));
    // The failed run's number was never given: the third chip carries the next one.
    Put(flash, 0x400, {0x00, 0x00, 0x00, 0x02});
    EXPECT_EQ(Chip->Flash(), flash);
    EXPECT_EQ(Window->RunCount(), 2);
}

TEST_F(ProductionRun, TheSpeedChosenInTheOptionsTakesEffectAtOnce) {
    const auto& cable = dynamic_cast<const THalvex&>(*Window->Programmer);
    const auto chooseSpeed = [](int index) {
        return [index](TAutoProgramDialog& dialog) {
            dialog.scksel->setCurrentIndex(index);
            dialog.SetChecked(as_EraseDevice, true);
            dialog.Button1->click();
        };
    };
    QTimer answer;
    std::function<void(TAutoProgramDialog&)> inDialog;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TAutoProgramDialog*>(QApplication::activeModalWidget())) {
            answer.stop();
            inDialog(*dialog);
        }
    });

    // From the Device menu.
    inDialog = chooseSpeed(7);
    answer.start(1);
    Trigger("AutoProgramoptions");
    EXPECT_EQ(SpeedIndex, 7);
    EXPECT_EQ(cable.SCKFrequency, 2500);
    EXPECT_EQ(Window->Settings.ReadInteger("HALVEX", "SCKSLOWDOWN", -1), 7);

    // Inside a run with no step chosen, before its first step.
    ChooseSteps(Window->Settings, {});
    inDialog = chooseSpeed(1);
    answer.start(1);
    const std::vector<std::string> run = Run();
    EXPECT_TRUE(RunCompleted(run));
    EXPECT_EQ(cable.SCKFrequency, 2000000);
    EXPECT_EQ(Window->Settings.ReadInteger("HALVEX", "SCKSLOWDOWN", -1), 1);
}

} // namespace
