#include "VirtualClockScope.h"

#include "sim/SimChip.h"
#include "sim/SimProgrammer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint32_t Supply = 0x3FC; // data lines 2..9
constexpr std::uint32_t Reset = 1u << TSimProgrammer::kReset;
constexpr std::uint32_t Strobe = 1u << TSimProgrammer::kClock;
constexpr std::uint32_t DataOut = 1u << TSimProgrammer::kDataOut;
constexpr std::uint64_t Ms = 1000000;

// The programmer's handshake driven line by line, as the host's port would, with time moved by hand.
class SimProgrammer : public testing::Test {
protected:
    bool Ready() { return (Programmer.InputLevels() >> TSimProgrammer::kReady) & 1; }
    bool DataIn() { return (Programmer.InputLevels() >> TSimProgrammer::kDataIn) & 1; }
    void Advance(std::uint64_t ns) { Time.Virtual.Advance(ns); }
    void Lines(std::uint32_t levels) { Programmer.OutputsChanged(Supply | Reset | levels); }
    void Start() {
        Lines(0);
        Advance(TSimProgrammer::BootNs);
    }

    // One bit each way: strobe, wait for the acknowledgement, release, wait for ready.
    bool Bit(bool out) {
        Lines(Strobe | (out ? DataOut : 0));
        Advance(TSimProgrammer::AckNs);
        EXPECT_FALSE(Ready());
        const bool in = DataIn();
        Lines(out ? DataOut : 0);
        return in;
    }
    void AwaitReady() {
        while (!Ready())
            Advance(TSimProgrammer::RearmNs);
    }
    std::uint8_t Send(std::uint8_t byte) {
        std::uint8_t echo = 0;
        for (int bit = 7; bit >= 0; --bit) {
            echo = static_cast<std::uint8_t>(echo << 1 | Bit((byte >> bit) & 1));
            AwaitReady();
        }
        return echo;
    }
    std::uint8_t Receive() {
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            AwaitReady();
            byte = static_cast<std::uint8_t>(byte << 1 | Bit(false));
        }
        AwaitReady();
        return byte;
    }

    TVirtualClockScope Time;
    TSimChip Chip{*FindChipDescription("ATmega128"), Time.Virtual};
    TSimProgrammer Programmer{&Chip, Time.Virtual};
};

TEST_F(SimProgrammer, RunsOnItsSupplyAndResetAndIdentifiesAfterBooting) {
    // Without supply nothing drives the lines: the port's pull-ups read high.
    Programmer.OutputsChanged(Reset);
    EXPECT_TRUE(Ready());
    EXPECT_TRUE(DataIn());
    Programmer.OutputsChanged(Supply);
    EXPECT_TRUE(Ready());
    EXPECT_EQ(Programmer.Restarts(), 0);

    Lines(0);
    EXPECT_EQ(Programmer.Restarts(), 1);
    Advance(TSimProgrammer::BootNs - 1);
    EXPECT_FALSE(Ready());
    Advance(1);
    EXPECT_TRUE(Ready());
    EXPECT_FALSE(DataIn()); // the identification waits
    std::string id;
    for (int i = 0; i < 9; ++i)
        id += static_cast<char>(Receive());
    EXPECT_EQ(id, "ATHALVEXA");
    EXPECT_TRUE(DataIn()); // now it waits for a command
    EXPECT_TRUE(Programmer.Violations().empty());
}

TEST_F(SimProgrammer, AcknowledgesAStrobeAfterItsDelayAndReArmsAfterTheRelease) {
    Start();
    Lines(Strobe);
    Advance(TSimProgrammer::AckNs - 1);
    EXPECT_TRUE(Ready());
    Advance(1);
    EXPECT_FALSE(Ready());
    EXPECT_FALSE(DataIn()); // bit 7 of "A"
    Lines(0);
    Advance(TSimProgrammer::RearmNs - 1);
    EXPECT_FALSE(Ready());
    Advance(1);
    EXPECT_TRUE(Ready());
}

TEST_F(SimProgrammer, EchoesEveryByteWithTheStarAndHoldsReadyLowWhileItWorks) {
    Start();
    for (int i = 0; i < 9; ++i)
        Receive();
    for (const int byte : {int{'T'}, 1, 1, 1, 2})
        EXPECT_EQ(Send(static_cast<std::uint8_t>(byte)), '*');
    EXPECT_EQ(Receive(), 0x0D);
    Send('P');
    EXPECT_EQ(Receive(), 0x0D);

    // The erase takes its two units of 5 ms after the letter's last bit.
    for (int bit = 7; bit > 0; --bit) {
        Bit(('E' >> bit) & 1);
        AwaitReady();
    }
    Bit(('E' & 1) != 0);
    Advance(TSimProgrammer::RearmNs + 10 * Ms - 1);
    EXPECT_FALSE(Ready());
    Advance(1);
    EXPECT_TRUE(Ready());
    EXPECT_EQ(Receive(), 0x0D);
    EXPECT_EQ(Programmer.Received(), (std::vector<std::uint8_t>{'T', 1, 1, 1, 2, 'P', 'E'}));
    EXPECT_EQ(Programmer.Firmware().Timings(), (std::vector<std::uint8_t>{1, 1, 1, 2}));
    EXPECT_EQ(Chip.Log().back().Bytes, (TInstructionBytes{0xAC, 0x80, 0x00, 0x00}));
}

TEST_F(SimProgrammer, StrobesWhileNotReadyAreRecordedAndIgnored) {
    Lines(0);
    Lines(Strobe);
    Lines(0);
    EXPECT_EQ(Programmer.Violations(), std::vector<std::string>{"strobe while not ready"});
    Advance(TSimProgrammer::BootNs);
    EXPECT_TRUE(Ready());
    EXPECT_EQ(Receive(), 'A');
    EXPECT_TRUE(Programmer.Received().empty());
}

} // namespace
