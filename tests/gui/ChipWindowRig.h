#pragma once
// The window against the cable driver on a simulated port, cable and chip, on the virtual clock:
// started as the program starts it, then bound to the device of the chip on the cable.

#include "CommandsFixture.h"

#include "platform/SimPort.h"
#include "sim/SimCable.h"
#include "sim/SimChip.h"
#include "sim/SimFaults.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A buffer's bytes and their statuses, address by address.
inline std::vector<std::uint8_t> Values(const THexList& buffer) {
    std::vector<std::uint8_t> values;
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        values.push_back(buffer.GetValue(a));
    return values;
}

inline std::vector<std::uint8_t> Statuses(const THexList& buffer) {
    std::vector<std::uint8_t> statuses;
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        statuses.push_back(buffer.GetStatus(a));
    return statuses;
}

class ChipWindowRig : public CommandsTest {
protected:
    void TearDown() override {
        Window.reset();
        LptDriver = nullptr;
        CommandsTest::TearDown();
    }

    // Starts the window as the program does, then picks `device`; the chip on the cable is `chip`,
    // the device itself unless named.
    void Start(const std::string& device, const std::string& chip = "") {
        FaultsIn.reset();
        Chip.emplace(*FindChipDescription(chip.empty() ? device : chip), Time.Virtual);
        Cable.emplace(&*Chip);
        PutBack();
        LptDriver = &Port;
        Window->show();
        QCoreApplication::processEvents();
        ASSERT_NE(Window->Programmer, nullptr);
        // The start-up advert steps aside, so the keys reach the window.
        ASSERT_NE(Window->Form2, nullptr);
        PutAdvertAside();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Window->Dispatch([&] {
            Window->SwitchDevice(device, "");
            Window->Programmer->Open();
            Window->EndOp("", "");
        });
        Window->ClearStatus1Click();
        ASSERT_EQ(Window->Project->Device()->Name, device);
    }

    // The chip back on the clip, with no fault in front of the cable.
    void PutBack() {
        FaultsIn.reset();
        Cable->SetChip(&*Chip);
        Port.Attach(&*Cable);
    }

    // Faults struck in front of the cable from now on.
    TSimFaults& Faults() {
        if (!FaultsIn) {
            FaultsIn.emplace(*Cable, *Chip);
            Port.Attach(&*FaultsIn);
        }
        return *FaultsIn;
    }

    TSimPort Port;
    std::optional<TSimChip> Chip;
    std::optional<TSimCable> Cable;
    std::optional<TSimFaults> FaultsIn;
};
