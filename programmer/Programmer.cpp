#include "programmer/Programmer.h"

#include "programmer/HardwareRegistry.h"

void TISPProgrammer::HonourAbort() const {
    if (Aborted) throw EAbortOp("Operation Aborted");
}

// Operations a driver does not provide end in the abstract-operation error, never in a crash.
void TISPProgrammer::ProgramFlash(THexList&) {
    throw EAbstractError();
}
void TISPProgrammer::ProgramEEPROM(THexList&) {
    throw EAbstractError();
}
void TISPProgrammer::VerifyFlash(THexList&, bool) {
    throw EAbstractError();
}
void TISPProgrammer::VerifyEEPROM(THexList&, bool) {
    throw EAbstractError();
}
void TISPProgrammer::ReadFlash(THexList&) {
    throw EAbstractError();
}
void TISPProgrammer::ReadEEPROM(THexList&) {
    throw EAbstractError();
}
void TISPProgrammer::ChipErase() {
    throw EAbstractError();
}
void TISPProgrammer::ReadSignature(std::string&) {
    throw EAbstractError();
}
void TISPProgrammer::GetFirmwareName(std::string&) {
    throw EAbstractError();
}
void TISPProgrammer::ShowOptions() {
    throw EAbstractError();
}
void TISPProgrammer::ProgramFuses(std::uint8_t, bool) {
    throw EAbstractError();
}
void TISPProgrammer::ProgramHighFuses(std::uint8_t) {
    throw EAbstractError();
}
void TISPProgrammer::ProgramLockBits(std::uint8_t) {
    throw EAbstractError();
}
std::uint8_t TISPProgrammer::ReadHighFuses() {
    throw EAbstractError();
}
std::uint8_t TISPProgrammer::ReadFuses(bool) {
    throw EAbstractError();
}
std::uint8_t TISPProgrammer::ReadLockBits() {
    throw EAbstractError();
}
void TISPProgrammer::RunTarget() {
    throw EAbstractError();
}
bool TISPProgrammer::Open() {
    throw EAbstractError();
}
void TISPProgrammer::Close() {
    throw EAbstractError();
}
void TISPProgrammer::LeaveProgMode() {
    throw EAbstractError();
}
void TISPProgrammer::ReadProgrammerID(std::string&) {
    throw EAbstractError();
}
void TISPProgrammer::ShowStatus(const std::string&) {
    throw EAbstractError();
}
std::uint8_t TISPProgrammer::ReadCalibrationByte() {
    throw EAbstractError();
}
void TISPProgrammer::ReadCalibrationBytes(int, std::string&) {
    throw EAbstractError();
}
void TISPProgrammer::CheckFirmware() {
    throw EAbstractError();
}
void TISPProgrammer::SetSlowTarget(bool) {
    throw EAbstractError();
}
void TISPProgrammer::LoadSettings() {
    throw EAbstractError();
}
void TISPProgrammer::SaveSettings() {
    throw EAbstractError();
}
void TISPProgrammer::BeforeVerifyError() {
    throw EAbstractError();
}
bool TISPProgrammer::TargetPresent() {
    throw EAbstractError();
}
void TISPProgrammer::ApplyECR() {
    throw EAbstractError();
}
void TISPProgrammer::RestoreECR() {
    throw EAbstractError();
}
void TISPProgrammer::ScanECR() {
    throw EAbstractError();
}
std::uint8_t TISPProgrammer::TransferByte(std::uint8_t, bool) {
    throw EAbstractError();
}
void TISPProgrammer::TestCommand() {
    throw EAbstractError();
}

std::uint8_t TISPProgrammer::ProgrammerKind() const {
    return GetHardwareKind(IndexOfHardware(HardwareName));
}
