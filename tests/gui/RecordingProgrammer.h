#pragma once
// A programmer that records every call it gets, in order, and answers with fixed values; a hook
// runs after each call, so a test can let time pass, fail the call or act in the middle of it.

#include "model/Exceptions.h"
#include "model/HexConversions.h"
#include "programmer/Programmer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRecordingProgrammer : public TISPProgrammer {
public:
    TRecordingProgrammer() {
        SetHardwareName("HALVEX");
        SetOptionsAvailable(true);
    }

    void ChipErase() override { Record("ChipErase"); }
    void ProgramFlash(THexList&) override { Record("ProgramFlash"); }
    void ReadFlash(THexList&) override { Record("ReadFlash"); }
    void VerifyFlash(THexList&, bool flag) override { Record(flag ? "VerifyFlash" : "VerifyFlash quick"); }
    void ProgramEEPROM(THexList&) override { Record("ProgramEEPROM"); }
    void ReadEEPROM(THexList&) override { Record("ReadEEPROM"); }
    void VerifyEEPROM(THexList&, bool flag) override { Record(flag ? "VerifyEEPROM" : "VerifyEEPROM quick"); }
    void ProgramFuses(std::uint8_t value, bool extended) override {
        Record(std::string(extended ? "ProgramFuses ext " : "ProgramFuses low ") + IntToHex(value, 2));
    }
    void ProgramHighFuses(std::uint8_t value) override { Record("ProgramHighFuses " + IntToHex(value, 2)); }
    void ProgramLockBits(std::uint8_t value) override { Record("ProgramLockBits " + IntToHex(value, 2)); }
    std::uint8_t ReadFuses(bool extended) override {
        Record(extended ? "ReadFuses ext" : "ReadFuses low");
        return extended ? ExtFuse : LowFuse;
    }
    std::uint8_t ReadHighFuses() override {
        Record("ReadHighFuses");
        return HighFuse;
    }
    std::uint8_t ReadLockBits() override {
        Record("ReadLockBits");
        return Lock;
    }
    std::uint8_t ReadCalibrationByte() override {
        Record("ReadCalibrationByte");
        return CalibrationByte;
    }
    void ReadCalibrationBytes(int count, std::string& text) override {
        Record("ReadCalibrationBytes " + std::to_string(count));
        text = Calibration.substr(0, 2 * static_cast<std::size_t>(count));
    }
    void RunTarget() override { Record("RunTarget"); }
    void ShowOptions() override {
        Record("ShowOptions");
        if (CancelOptions) throw EAbort("Cancelled");
    }
    void ReadSignature(std::string& signature) override {
        Record("ReadSignature");
        signature = "1E9702";
    }
    bool Open() override { return true; }
    void Close() override {}
    void LoadSettings() override {}
    void SaveSettings() override {}

    void Record(const std::string& call) {
        Calls.push_back(call);
        if (OnCall) OnCall();
    }

    std::vector<std::string> Calls;
    std::function<void()> OnCall;
    std::uint8_t LowFuse = 0xE4;
    std::uint8_t HighFuse = 0x89;
    std::uint8_t ExtFuse = 0xFF;
    std::uint8_t Lock = 0xFC;
    std::string Calibration = "A5A9AEB2";
    std::uint8_t CalibrationByte = 0x5A;
    bool CancelOptions = false;
};
