#pragma once
// The programmer hardware kinds the program can drive, in registration order.

#include "programmer/Programmer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using THardwareFactory = std::unique_ptr<TISPProgrammer> (*)();

struct THardware {
    bool Visible = false;
    std::string Name; // upper case
    std::uint8_t Kind = 0;
    THardwareFactory Factory = nullptr;
};

void RegisterHardware(const std::string& name, std::uint8_t kind, THardwareFactory factory, bool visible);
// Raises "Internal error: Invalid Hardware Select" outside the registry.
void GetHardware(int index, THardware& entry);
// Last entry of that name ignoring ASCII case; -1 when none.
int IndexOfHardware(const std::string& name);
void GetHardwareByName(const std::string& name, THardware& entry);
// The name itself when registered, else entry 0's name.
std::string ValidHardwareName(const std::string& name);
std::uint8_t GetHardwareKind(int index);
// Names of the visible entries.
std::vector<std::string> GetHardwareNames();
std::unique_ptr<TISPProgrammer> CreateHardware(int index);
int HardwareHighIndex();
// Empties the registry (program end, and tests that build their own).
void FreeHardwareList();
