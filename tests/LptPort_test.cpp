#include "FakePpdev.h"
#include "VirtualClockScope.h"
#include "model/Exceptions.h"
#include "platform/PpdevPort.h"
#include "platform/SimPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int OutputPins[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16, 17};
constexpr int InputPins[] = {10, 11, 12, 13, 15};
constexpr std::uint32_t AllOutputs = 0x000343FE;

// A port backend with the far side of its connector: what it drives and what drives it.
class TRig {
public:
    virtual ~TRig() = default;
    virtual TLptPort& Port() = 0;
    // Connector levels of the output pins as the far side sees them.
    virtual std::uint32_t Outputs() = 0;
    virtual void DriveInputs(std::uint32_t levels) = 0;
    // From now on every register access fails as on a port that was unplugged.
    virtual void Unplug() = 0;
};

class TSimRig : public TRig, public TPortPeer {
public:
    TSimRig() { Sim.Attach(this); }
    TLptPort& Port() override { return Sim; }
    std::uint32_t Outputs() override { return Seen; }
    void DriveInputs(std::uint32_t levels) override { Driven = levels; }
    void Unplug() override { Sim.FailAccessesAfter(0); }
    void OutputsChanged(std::uint32_t pinLevels) override { Seen = pinLevels; }
    std::uint32_t InputLevels() override { return Driven; }

    TSimPort Sim;
    std::uint32_t Seen = OutputLevels(0, 0);
    std::uint32_t Driven = 0;
};

class TPpdevRig : public TRig {
public:
    TPpdevRig() { Fake.Devices["/dev/parport0"]; }
    TLptPort& Port() override { return Ppdev; }
    std::uint32_t Outputs() override {
        const auto& d = Fake.Devices.at("/dev/parport0");
        return OutputLevels(d.Data, d.Control);
    }
    void DriveInputs(std::uint32_t levels) override {
        Fake.Devices.at("/dev/parport0").Status = StatusByte(levels);
    }
    void Unplug() override { Fake.RequestsLeft = 0; }

    TFakePpdev Fake;
    TPpdevPort Ppdev{Fake};
};

using TRigFactory = std::function<std::unique_ptr<TRig>()>;

class LptPortConformance : public ::testing::TestWithParam<TRigFactory> {
protected:
    void SetUp() override {
        Rig = GetParam()();
        Rig->Port().SetActive(1);
        ASSERT_EQ(Rig->Port().Active(), 1);
        for (int pin : OutputPins)
            Rig->Port().SetPin(pin, false);
        ASSERT_EQ(Rig->Outputs(), 0u);
    }
    TLptPort& Port() { return Rig->Port(); }
    std::unique_ptr<TRig> Rig;
};

} // namespace

TEST_P(LptPortConformance, EachOutputPinAtConnectorLevel) {
    for (int pin : OutputPins) {
        Port().SetPin(pin, true);
        EXPECT_EQ(Rig->Outputs(), 1u << pin) << pin;
        EXPECT_TRUE(Port().Pin(pin)) << pin;
        Port().SetPin(pin, false);
        EXPECT_EQ(Rig->Outputs(), 0u) << pin;
        EXPECT_FALSE(Port().Pin(pin)) << pin;
    }
    for (int pin : OutputPins)
        Port().SetPin(pin, true);
    EXPECT_EQ(Rig->Outputs(), AllOutputs);
}

TEST_P(LptPortConformance, EachInputPinAtConnectorLevelAndNeverDriven) {
    for (int pin : InputPins) {
        Rig->DriveInputs(1u << pin);
        for (int other : InputPins)
            EXPECT_EQ(Port().Pin(other), other == pin) << pin << " " << other;
        Port().SetPin(pin, false);
        EXPECT_TRUE(Port().Pin(pin)) << pin;
        EXPECT_EQ(Rig->Outputs(), 0u) << pin;
    }
}

TEST_P(LptPortConformance, DataRegisterIsPinsTwoToNine) {
    Port().SetPin(17, true);
    Port().SetDataPort(0xA5);
    EXPECT_EQ(Rig->Outputs(), (0xA5u << 2) | (1u << 17));
    EXPECT_TRUE(Port().Pin(2));
    EXPECT_FALSE(Port().Pin(3));
    EXPECT_TRUE(Port().Pin(9));
}

TEST_P(LptPortConformance, PinsOutsideTheConnectorAndAClosedPort) {
    Rig->DriveInputs(0x3FFFF);
    for (int pin : {-1, 0, 18, 25}) {
        Port().SetPin(pin, true);
        EXPECT_FALSE(Port().Pin(pin)) << pin;
    }
    EXPECT_EQ(Rig->Outputs(), 0u);

    Port().SetActive(0);
    EXPECT_EQ(Port().Active(), 0);
    EXPECT_EQ(Port().NumLPTs(), 0);
    EXPECT_EQ(Port().BasePortAddress(), 0u);
    // Every pin access of a closed port fails: a write would be lost, a read would answer a level
    // that nothing drove.
    for (int pin : {7, 10, 11, 17, 25}) {
        EXPECT_THROW(Port().SetPin(pin, true), EBadPort) << pin;
        EXPECT_THROW(Port().Pin(pin), EBadPort) << pin;
    }
    EXPECT_THROW(Port().SetDataPort(0xFF), EBadPort);
    EXPECT_EQ(Rig->Outputs(), 0u);
}

TEST_P(LptPortConformance, OpenSelectAcquire) {
    Port().SetActive(2);
    EXPECT_EQ(Port().Active(), 1);
    EXPECT_GE(Port().NumLPTs(), 1);
    EXPECT_EQ(Port().CurrentLPT(), 1);
    Port().SetCurrentLPT(1);
    EXPECT_EQ(Port().CurrentLPT(), 1);
    Port().SetCurrentLPT(5);
    EXPECT_EQ(Port().CurrentLPT(), 1);
    Port().SetAcquired(true);
    EXPECT_TRUE(Port().Acquired());
    Port().SetAcquired(false);
    EXPECT_FALSE(Port().Acquired());
    Port().SetAcquired(true);
    Port().SetActive(0);
    EXPECT_FALSE(Port().Acquired());
    Port().SetAcquired(true);
    EXPECT_FALSE(Port().Acquired());
    Port().SetActive(2);
    EXPECT_EQ(Port().Active(), 2);
}

TEST_P(LptPortConformance, AnUnpluggedPortRaisesTheSystemsReason) {
    Port().SetPin(5, true);
    Rig->Unplug();
    const auto expectLost = [](const std::function<void()>& access) {
        try {
            access();
            ADD_FAILURE() << "no exception";
        } catch (const EBadPort& e) {
            EXPECT_EQ(e.Message, "Parallel port access failed: No such device");
        }
    };
    expectLost([&] { Port().SetPin(7, true); });
    expectLost([&] { Port().SetPin(17, true); });
    expectLost([&] { Port().Pin(10); });
    expectLost([&] { Port().SetDataPort(0x81); });
    // A write that changes nothing does not reach the port.
    EXPECT_NO_THROW(Port().SetPin(5, true));
    EXPECT_NO_THROW(Port().SetPin(6, false));
    EXPECT_TRUE(Port().Pin(5));
    EXPECT_FALSE(Port().Pin(7));
    EXPECT_EQ(Rig->Outputs(), 1u << 5);
    // Closing still lets the port go.
    Port().SetActive(0);
    EXPECT_EQ(Port().Active(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LptPortConformance,
                         ::testing::Values(TRigFactory([] { return std::make_unique<TSimRig>(); }),
                                           TRigFactory([] { return std::make_unique<TPpdevRig>(); })),
                         [](const auto& info) { return info.index == 0 ? "Sim" : "Ppdev"; });

TEST(PpdevPort, OpenClaimsTheSelectedPortAndReadsItsOutputs) {
    TFakePpdev fake;
    fake.Devices["/dev/parport0"].Data = 0x81;
    fake.Devices["/dev/parport1"];
    TPpdevPort port(fake);
    EXPECT_TRUE(fake.Take().empty());
    port.SetActive(1);
    EXPECT_EQ(fake.Take(), (std::vector<std::string>{"open /dev/parport0", "claim", "rdata", "rcontrol"}));
    EXPECT_EQ(port.NumLPTs(), 2);
    // The shadows start from the port: pin 16 high and 17 low (control 0Ch), pins 2 and 9 high.
    EXPECT_TRUE(port.Pin(16));
    EXPECT_FALSE(port.Pin(17));
    EXPECT_TRUE(port.Pin(2));
    EXPECT_TRUE(port.Pin(9));
    EXPECT_TRUE(fake.Take().empty());
    port.SetPin(16, false);
    port.SetPin(3, true);
    EXPECT_EQ(fake.Take(), (std::vector<std::string>{"wcontrol 8", "wdata 131"}));
    port.SetActive(0);
    EXPECT_EQ(fake.Take(), (std::vector<std::string>{"release", "close /dev/parport0"}));
    EXPECT_TRUE(fake.Fds.empty());
}

TEST(PpdevPort, WholeRegisterWrites) {
    struct Case {
        std::vector<std::pair<int, bool>> pins;
        std::uint8_t data;
        std::uint8_t control;
    };
    // From the kernel's state after a claim: data 00h, control 0Ch.
    const Case cases[] = {
        {{{1, false}, {14, false}, {16, false}, {17, false}}, 0x00, 0x0B},
        {{{1, true}, {14, true}, {16, true}, {17, true}}, 0x00, 0x04},
        {{{1, true}}, 0x00, 0x0C},
        {{{14, false}, {17, true}}, 0x00, 0x06},
        {{{2, true}, {9, true}, {6, true}, {6, false}}, 0x81, 0x0C},
        {{{10, true}, {11, true}, {12, true}, {13, true}, {15, true}}, 0x00, 0x0C},
    };
    for (const Case& c : cases) {
        TFakePpdev fake;
        fake.Devices["/dev/parport0"];
        TPpdevPort port(fake);
        port.SetActive(1);
        fake.Take();
        for (auto [pin, level] : c.pins)
            port.SetPin(pin, level);
        const auto& d = fake.Devices.at("/dev/parport0");
        EXPECT_EQ(d.Data, c.data) << c.pins.size();
        EXPECT_EQ(d.Control, c.control) << c.pins.size();
        for (const std::string& call : fake.Take())
            EXPECT_TRUE(call.rfind("wdata ", 0) == 0 || call.rfind("wcontrol ", 0) == 0) << call;
    }
}

TEST(PpdevPort, FailuresLeaveThePortClosedAndNothingHeld) {
    struct Case {
        const char* name;
        std::function<void(TFakePpdev&)> breakIt;
    };
    const Case cases[] = {
        {"no device", [](TFakePpdev& f) { f.Devices.clear(); }},
        {"open refused", [](TFakePpdev& f) { f.Devices["/dev/parport0"].OpenFails = true; }},
        {"claim refused", [](TFakePpdev& f) { f.Devices["/dev/parport0"].ClaimFails = true; }},
        {"data unreadable", [](TFakePpdev& f) { f.FailingRequests.insert("rdata"); }},
        {"control unreadable", [](TFakePpdev& f) { f.FailingRequests.insert("rcontrol"); }},
    };
    for (const Case& c : cases) {
        TFakePpdev fake;
        fake.Devices["/dev/parport0"];
        c.breakIt(fake);
        TPpdevPort port(fake);
        port.SetActive(1);
        EXPECT_EQ(port.Active(), 0) << c.name;
        port.SetActive(2);
        EXPECT_EQ(port.Active(), 0) << c.name;
        EXPECT_EQ(port.NumLPTs(), 0) << c.name;
        port.SetAcquired(true);
        EXPECT_FALSE(port.Acquired()) << c.name;
        EXPECT_THROW(port.SetPin(6, true), EBadPort) << c.name;
        EXPECT_THROW(port.Pin(10), EBadPort) << c.name;
        EXPECT_TRUE(fake.Fds.empty()) << c.name;
        for (auto& [path, d] : fake.Devices)
            EXPECT_FALSE(d.Claimed) << c.name;
    }
}

TEST(PpdevPort, SelectingAnotherPortMovesTheClaimOrKeepsTheOld) {
    TFakePpdev fake;
    fake.Devices["/dev/parport0"];
    fake.Devices["/dev/parport1"].Status = 0x40;
    fake.Devices["/dev/parport2"].ClaimFails = true;
    TPpdevPort port(fake);
    port.SetActive(1);
    port.SetAcquired(true);
    port.SetCurrentLPT(2);
    EXPECT_EQ(port.CurrentLPT(), 2);
    EXPECT_FALSE(port.Acquired());
    EXPECT_FALSE(fake.Devices["/dev/parport0"].Claimed);
    EXPECT_TRUE(fake.Devices["/dev/parport1"].Claimed);
    EXPECT_TRUE(port.Pin(10));
    port.SetCurrentLPT(3);
    EXPECT_EQ(port.CurrentLPT(), 2);
    EXPECT_TRUE(fake.Devices["/dev/parport1"].Claimed);
    EXPECT_EQ(fake.Fds.size(), 1u);
    port.SetCurrentLPT(4);
    EXPECT_EQ(port.CurrentLPT(), 2);

    // While closed a selection is only noted; the next open claims it.
    port.SetActive(0);
    port.SetCurrentLPT(1);
    EXPECT_EQ(port.CurrentLPT(), 1);
    EXPECT_TRUE(fake.Fds.empty());
    port.SetActive(1);
    EXPECT_TRUE(fake.Devices["/dev/parport0"].Claimed);
}

TEST(PpdevPort, EveryRequestIsCheckedAndAFailureChangesNothing) {
    TFakePpdev fake;
    fake.Devices["/dev/parport0"].Status = 0xF8;
    TPpdevPort port(fake);
    port.SetActive(1);
    port.SetPin(2, true);
    port.SetPin(14, false);
    for (const char* request : {"wdata", "wcontrol", "rstatus"}) {
        SCOPED_TRACE(request);
        fake.FailingRequests = {request};
        try {
            if (request == std::string("wdata")) port.SetPin(3, true);
            if (request == std::string("wcontrol")) port.SetPin(1, false);
            if (request == std::string("rstatus")) port.Pin(10);
            ADD_FAILURE() << "no exception";
        } catch (const EBadPort& e) {
            EXPECT_EQ(e.Message, "Parallel port access failed: No such device");
        }
        EXPECT_FALSE(port.Pin(3));
        EXPECT_TRUE(port.Pin(1));
    }
    fake.FailingRequests.clear();
    port.SetPin(4, true);
    EXPECT_EQ(fake.Devices.at("/dev/parport0").Data, 0x05);
    EXPECT_TRUE(port.Pin(10));
    EXPECT_EQ(port.Active(), 1);
}

TEST(PpdevPort, AWriteThatChangesNothingIsLeftOut) {
    TFakePpdev fake;
    fake.Devices["/dev/parport0"].Data = 0x01;
    TPpdevPort port(fake);
    port.SetActive(1);
    fake.Take();
    port.SetPin(2, true);
    port.SetPin(16, true);
    port.SetPin(17, false);
    port.SetDataPort(0x01);
    EXPECT_TRUE(fake.Take().empty());
    port.SetPin(2, false);
    port.SetPin(2, false);
    port.SetPin(17, true);
    port.SetPin(17, true);
    EXPECT_EQ(fake.Take(), (std::vector<std::string>{"wdata 0", "wcontrol 4"}));
}

TEST(PpdevPort, NoExtendedControlRegister) {
    TFakePpdev fake;
    fake.Devices["/dev/parport0"];
    TPpdevPort port(fake);
    port.SetActive(1);
    fake.Take();
    port.SetEcrPort(0x35);
    EXPECT_EQ(port.EcrPort(), 0);
    EXPECT_TRUE(fake.Take().empty());
}

TEST(PpdevPort, BaseAddressFromTheKernel) {
    TFakePpdev fake;
    fake.Devices["/dev/parport0"];
    fake.Devices["/dev/parport1"];
    fake.Files["/proc/sys/dev/parport/parport0/base-addr"] = "888\t1912\n";
    fake.Files["/proc/sys/dev/parport/parport1/base-addr"] = "garbage\n";
    TPpdevPort port(fake);
    EXPECT_EQ(port.BasePortAddress(), 0u);
    port.SetActive(1);
    EXPECT_EQ(port.BasePortAddress(), 0x378u);
    port.SetCurrentLPT(2);
    EXPECT_EQ(port.BasePortAddress(), 0u);
}

TEST(SimPort, OnePortAt378WithAnExtendedControlRegister) {
    TSimPort port;
    EXPECT_EQ(port.EcrPort(), 0);
    port.SetEcrPort(0x35);
    port.SetActive(1);
    EXPECT_EQ(port.NumLPTs(), 1);
    EXPECT_EQ(port.BasePortAddress(), 0x378u);
    EXPECT_EQ(port.EcrPort(), 0);
    port.SetEcrPort(0x35);
    EXPECT_EQ(port.EcrPort(), 0x35);
    port.SetCurrentLPT(2);
    EXPECT_EQ(port.CurrentLPT(), 1);
    port.SetActive(0);
    EXPECT_EQ(port.EcrPort(), 0);
    port.SetEcrPort(0xFF);
    port.SetActive(1);
    EXPECT_EQ(port.EcrPort(), 0x35);
}

TEST(SimPort, UnconnectedInputsReadHigh) {
    TSimPort port;
    port.SetActive(1);
    for (int pin : InputPins)
        EXPECT_TRUE(port.Pin(pin)) << pin;
}

TEST(SimPort, PeerSeesEveryWriteAndLoopsBack) {
    // Wires 3 to 11 and 2 to 12, as the programming cable does.
    class TLoopBack : public TPortPeer {
    public:
        void OutputsChanged(std::uint32_t levels) override { Writes.push_back(levels); }
        std::uint32_t InputLevels() override {
            const std::uint32_t last = Writes.empty() ? 0 : Writes.back();
            return (((last >> 3) & 1) << 11) | (((last >> 2) & 1) << 12);
        }
        std::vector<std::uint32_t> Writes;
    } peer;
    TSimPort port;
    port.Attach(&peer);
    port.SetActive(1);
    port.SetPin(3, true);
    EXPECT_TRUE(port.Pin(11));
    EXPECT_FALSE(port.Pin(12));
    port.SetPin(3, false);
    EXPECT_FALSE(port.Pin(11));
    port.SetPin(2, true);
    EXPECT_TRUE(port.Pin(12));
    port.SetPin(2, true); // changes nothing: not written
    port.SetPin(10, true);
    EXPECT_EQ(peer.Writes,
              (std::vector<std::uint32_t>{OutputLevels(0x02, 0), OutputLevels(0, 0), OutputLevels(0x01, 0)}));
    port.Attach(nullptr);
    EXPECT_TRUE(port.Pin(11));
}

TEST(SimPort, EveryRegisterAccessCostsVirtualTime) {
    TVirtualClockScope scope;
    TSimPort port;
    EXPECT_THROW(port.SetPin(2, true), EBadPort);
    EXPECT_THROW(port.Pin(10), EBadPort);
    EXPECT_EQ(scope.Virtual.NowNs(), 0u);
    port.SetActive(1);
    port.SetPin(2, true);
    port.Pin(10);
    port.SetDataPort(0);
    port.EcrPort();
    port.SetEcrPort(1);
    EXPECT_EQ(scope.Virtual.NowNs(), 5 * TSimPort::PortAccessNs);
    // Output levels are known without reading the port; writes that change nothing are left out.
    port.Pin(2);
    port.SetPin(10, true);
    port.SetPin(0, true);
    port.Pin(18);
    port.SetPin(2, false);
    port.SetDataPort(0);
    EXPECT_EQ(scope.Virtual.NowNs(), 5 * TSimPort::PortAccessNs);
}

TEST(SimPort, FailureSwitches) {
    TSimPort port;
    port.SetOpenFails(true);
    port.SetActive(1);
    port.SetActive(2);
    EXPECT_EQ(port.Active(), 0);
    port.SetOpenFails(false);
    port.SetActive(1);
    EXPECT_EQ(port.Active(), 1);

    port.SetClaimFails(true);
    port.SetAcquired(true);
    EXPECT_FALSE(port.Acquired());
    port.SetClaimFails(false);
    port.SetAcquired(true);
    EXPECT_TRUE(port.Acquired());

    port.SetSelectFails(true);
    port.SetCurrentLPT(1);
    EXPECT_EQ(port.CurrentLPT(), 0);
    EXPECT_EQ(port.BasePortAddress(), 0u);
    port.SetAcquired(true);
    EXPECT_FALSE(port.Acquired());
    EXPECT_THROW(port.SetPin(2, true), EBadPort);
    EXPECT_THROW(port.Pin(2), EBadPort);
    port.SetSelectFails(false);
    port.SetCurrentLPT(1);
    EXPECT_EQ(port.CurrentLPT(), 1);
    EXPECT_FALSE(port.Pin(2));

    // Accesses fail from the third on, until restored.
    port.FailAccessesAfter(2);
    port.SetPin(2, true);
    port.Pin(10);
    EXPECT_THROW(port.SetPin(3, true), EBadPort);
    EXPECT_THROW(port.Pin(10), EBadPort);
    EXPECT_FALSE(port.Pin(3));
    port.RestoreAccesses();
    port.SetPin(3, true);
    EXPECT_TRUE(port.Pin(3));
}

TEST(LptPortFactories, EachMakesAClosedPort) {
    const std::unique_ptr<TLptPort> ppdev = CreatePpdevPort();
    const std::unique_ptr<TSimPort> sim = CreateSimPort();
    EXPECT_EQ(ppdev->Active(), 0);
    EXPECT_EQ(sim->Active(), 0);
    EXPECT_EQ(ppdev->CurrentLPT(), 1);
    EXPECT_EQ(sim->CurrentLPT(), 1);
}
