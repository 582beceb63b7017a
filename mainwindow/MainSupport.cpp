// The hidden Support menu: test images in the buffers, the device list on the clipboard, the
// programming self-test and the programmer's test command.

#include "mainwindow/Main.h"

#include "dialogs/HexWindow.h"
#include "dialogs/QtText.h"
#include "mainwindow/TestPatterns.h"
#include "model/Device.h"

#include <QClipboard>
#include <QGuiApplication>

#include <charconv>

namespace {

// Random test bytes into the first `count` addresses; data only, the statuses stay.
void FillRandom(THexList* buffer, std::int64_t count) {
    if (!buffer) return;
    for (std::int64_t a = 0; a < count; ++a)
        buffer->SetValue(static_cast<std::uint32_t>(a), RandomTestByte());
}

std::uint32_t FailedBytes(const THexList& buffer) {
    std::uint32_t count = 0;
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        if (buffer.GetStatus(a) == ps_failed) ++count;
    return count;
}

bool ParseDecimal(const std::string& text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

std::string PatternReport(const std::string& stage, int failed, std::uint32_t invalid) {
    return stage + ": Complete - " + std::to_string(failed) + " patterns failed, total of " +
           std::to_string(invalid) + " bytes of invalid data";
}

std::string InvalidReport(const std::string& stage, std::uint32_t invalid) {
    return stage + ": Complete - total of " + std::to_string(invalid) + " bytes of invalid data";
}

} // namespace

bool TMain::SupportBufferUpdate() {
    return !Working() && CurrentDevice() != nullptr;
}

bool TMain::PageFileUpdate() {
    return SupportBufferUpdate() && CurrentDevice()->FlashPageSize != 0;
}

bool TMain::ProgrammerExists() {
    return Programmer != nullptr;
}

void TMain::RandomData1Click() {
    const TDevice* device = CurrentDevice();
    if (!device) return;
    FillRandom(FlashViewer->GetData(), device->FlashSize);
    FlashViewer->update();
    FillRandom(EEPROMViewer->GetData(), device->EEPROMSize);
}

// Page i gets i at its i-th byte and its marker i bytes before its end; the first write beyond the
// buffer ends the image where it is.
void TMain::PagedTestFile1Click() {
    const TDevice* device = CurrentDevice();
    THexList* flash = FlashViewer->GetData();
    const std::int64_t pageSize = device ? device->FlashPageSize : 0;
    if (flash && pageSize != 0) {
        try {
            for (std::int64_t i = 0; i < device->FlashSize / pageSize; ++i) {
                flash->SetValue(static_cast<std::uint32_t>(i * pageSize + i), static_cast<std::uint8_t>(i));
                flash->SetValue(static_cast<std::uint32_t>(i * pageSize + pageSize - 1 - i),
                                PageMarker(static_cast<std::uint32_t>(i)));
            }
        } catch (const EISPException&) {
            // An address beyond the buffer: the image ends here.
        }
    }
    FlashViewer->update();
}

// The number counts pages on paged devices and bytes otherwise; the EEPROM is always filled whole.
void TMain::FillWithXPagesofData1Click() {
    std::string answer;
    if (!Prompts().InputText(
            "Please enter number of bytes/pages to fill",
            "Please enter a decimal number of bytes/pages to fill.  For mega devices it will "
            "expect pages",
            answer))
        return;
    std::int32_t number = 0;
    if (!ParseDecimal(answer, number)) {
        Prompts().Message(ProductName, "Please enter a decimal numer", TBoxIcon::Error);
        return;
    }
    const TDevice* device = CurrentDevice();
    if (!device) return;
    std::int64_t count = number;
    if (device->FlashPageSize != 0) count *= device->FlashPageSize;
    if (device->FlashSize <= count) count = device->FlashSize;
    FillRandom(FlashViewer->GetData(), count);
    FlashViewer->update();
    FillRandom(EEPROMViewer->GetData(), device->EEPROMSize);
}

void TMain::Copydevicelisttoclipboard1Click() {
    std::string text;
    for (const std::string& name : DeviceList->NamesForKind(Programmer->ProgrammerKind()))
        text += name + "\r\n";
    QGuiApplication::clipboard()->setText(ToQ(text));
}

void TMain::NewZcommand1Click() {
    Programmer->TestCommand();
}

// Only a verify failure is counted or reported here; every other failure ends the test through the
// window's handler.
void TMain::Programming1Click() {
    THexList& flash = Project->FlashBuffer;
    THexList& eeprom = Project->EEPROMBuffer;
    const auto fail = [this](const std::string& msg) {
        Prompts().Message(ProductName, msg, TBoxIcon::None);
        FailOp(msg, "");
    };

    StartOp("Prep1: Clearing Flash & Erasing Device", "");
    FlashViewer->ClearBuffer();
    Programmer->ChipErase();
    EndOp("Prep1: Complete", "");

    StartOp("Test1: Verifying Flash is empty", "");
    try {
        Programmer->VerifyFlash(flash, true);
    } catch (const EVerifyError&) {
        fail("Test1: Failed - Device would not erase, cannot continue");
        return;
    }

    StartOp("Prep2: Paged Test File", "");
    PagedTestFile1Click();
    EndOp("Prep2: Complete", "");

    StartOp("Test2: Programming Paged Test File", "");
    try {
        Programmer->ProgramFlash(flash);
        Programmer->VerifyFlash(flash, false);
    } catch (const EVerifyError&) {
        fail("Test2: Failed - Verification of Page File failed");
        return;
    }

    StartOp("Prep3: Testing flash with 10 different random files", "");
    int failed = 0;
    std::uint32_t invalid = 0;
    for (int pass = 0; pass < 10; ++pass) {
        try {
            Programmer->ChipErase();
            RandomData1Click();
            Programmer->ProgramFlash(flash);
            Programmer->VerifyFlash(flash, false);
        } catch (const EVerifyError&) {
            ++failed;
            invalid += FailedBytes(flash);
        }
    }
    EndOp(PatternReport("Prep3", failed, invalid), "");

    StartOp("Prep4: Testing flash with data at start and end of flash", "");
    invalid = 0;
    try {
        Programmer->ChipErase();
        Programmer->ProgramFlash(flash);
        Programmer->VerifyFlash(flash, false);
    } catch (const EVerifyError&) {
        invalid = FailedBytes(flash);
    }
    EndOp(InvalidReport("Prep4", invalid), "");

    StartOp("Prep5: Testing EEPROM with 10 different random files", "");
    failed = 0;
    invalid = 0;
    for (int pass = 0; pass < 10; ++pass) {
        try {
            RandomData1Click();
            Programmer->ProgramEEPROM(eeprom);
            Programmer->VerifyEEPROM(eeprom, false);
        } catch (const EVerifyError&) {
            ++failed;
            invalid += FailedBytes(eeprom);
        }
    }
    EndOp(PatternReport("Prep5", failed, invalid), "");

    StartOp("Prep6: Testing EEPROM with data at start and end of flash", "");
    invalid = 0;
    try {
        Programmer->ChipErase();
        Programmer->ProgramEEPROM(eeprom);
        Programmer->VerifyEEPROM(eeprom, false);
    } catch (const EVerifyError&) {
        invalid = FailedBytes(eeprom);
    }
    EndOp(InvalidReport("Prep6", invalid), "");

    StartOp("Prep7: Testing fuse writes with 500 tries", "");
    failed = 0;
    for (int attempt = 0; attempt < 500; ++attempt) {
        try {
            ProgramFusesExecute();
        } catch (const EVerifyError&) {
            ++failed;
        }
    }
    EndOp("Prep7: Complete - " + std::to_string(failed) + " tries failed", "");
}
