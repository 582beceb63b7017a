#include "programmer/HardwareRegistry.h"

#include <gtest/gtest.h>

namespace {

class TFakeProgrammer : public TISPProgrammer {};

std::unique_ptr<TISPProgrammer> MakeFake() {
    return std::make_unique<TFakeProgrammer>();
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        FreeHardwareList();
        RegisterHardware("Halvex", 0x02, MakeFake, true);
    }
    void TearDown() override { FreeHardwareList(); }
};

void ExpectInvalidSelect(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const EISPException& e) {
        EXPECT_EQ(e.Message, "Internal error: Invalid Hardware Select");
        EXPECT_EQ(e.Source, "");
    }
}

} // namespace

TEST_F(Registry, LookupsByName) {
    EXPECT_EQ(IndexOfHardware("halvex"), 0);
    EXPECT_EQ(IndexOfHardware("HALVEX"), 0);
    EXPECT_EQ(IndexOfHardware(""), -1);
    EXPECT_EQ(ValidHardwareName("Halvex"), "Halvex");
    EXPECT_EQ(ValidHardwareName("NONE"), "HALVEX");
    EXPECT_EQ(GetHardwareKind(0), 0x02);
}

TEST_F(Registry, DuplicatesAndHiddenEntries) {
    RegisterHardware("halvex", 0x04, MakeFake, false);
    RegisterHardware("hidden", 0x08, MakeFake, false);
    EXPECT_EQ(IndexOfHardware("HALVEX"), 1);
    EXPECT_EQ(GetHardwareNames(), (std::vector<std::string>{"HALVEX"}));
    auto p = CreateHardware(IndexOfHardware("Hidden"));
    EXPECT_EQ(p->HardwareName, "HIDDEN");
    EXPECT_EQ(p->ProgrammerKind(), 0x08);
}

TEST_F(Registry, BadIndexesAndNames) {
    THardware entry;
    ExpectInvalidSelect([&] { GetHardware(-1, entry); });
    ExpectInvalidSelect([&] { GetHardware(1, entry); });
    EXPECT_EQ(entry.Name, ""); // emptied before the test
    ExpectInvalidSelect([&] { GetHardwareByName("none", entry); });
    TFakeProgrammer unregistered;
    unregistered.SetHardwareName("NONE");
    ExpectInvalidSelect([&] { unregistered.ProgrammerKind(); });
    FreeHardwareList();
    ExpectInvalidSelect([&] { ValidHardwareName("x"); });
    ExpectInvalidSelect([&] { CreateHardware(0); });
}

TEST(Programmer, ProgressAndAbstractOperations) {
    TFakeProgrammer p;
    EXPECT_NO_THROW(p.DoProgress(1, 10)); // no callback: nothing happens
    std::vector<std::pair<int, int>> seen;
    p.SetOnProgress([&](int pos, int max) {
        seen.emplace_back(pos, max);
        if (pos == 5) throw EAbortOp("Operation Aborted");
    });
    p.DoProgress(-1, 10);
    EXPECT_THROW(p.DoProgress(5, 10), EAbortOp);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{-1, 10}, {5, 10}}));
    EXPECT_FALSE(p.Aborted);
    p.ClearAbort();
    EXPECT_FALSE(p.Aborted);
    EXPECT_FALSE(p.OptionsAvailable);
    EXPECT_FALSE(p.StatusAvailable);
    THexList buffer;
    EXPECT_THROW(p.ProgramFlash(buffer), EAbstractError);
    EXPECT_THROW(p.TestCommand(), EAbstractError);
}
