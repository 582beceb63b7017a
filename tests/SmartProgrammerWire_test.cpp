#include "SmartRig.h"

#include <functional>

namespace {

constexpr std::uint64_t Ms = 1000000;
const char* const WrongProgrammer = "You have appear to have selected the wrong programmer from the \n"
                                    "programmer pull down menu.  Please check your settings and re-try.";

// "T", "O" and "X" as ATmega128 gets them with the stored defaults (reset delay 50 ms).
std::vector<std::uint8_t> Mega128Parameters(std::uint8_t speed) {
    return Joined({Bytes({'T', 5, 5, 9, 9}), Bytes({'O', 0x15, 0x02, speed}), Bytes({'X', 0, 50})});
}
// The start of an operation out of programming mode at speed index 0.
std::vector<std::uint8_t> Mega128Start() {
    return Joined(
        {Mega128Parameters(0), Bytes({'P'}), Mega128Parameters(4), Bytes({'s'}), Mega128Parameters(0)});
}

// ---- opening ----

TEST(SmartOpen, IdentifiesChecksTheFirmwareAndSendsTheParameters) {
    TSmartRig rig("ATmega128");
    EXPECT_TRUE(rig.Driver->Open());
    // The stored speed 3 runs at speed byte 4.
    EXPECT_EQ(rig.Received(), Joined({Bytes({'V'}), Mega128Parameters(4)}));
    EXPECT_EQ(rig.Programmer.Sent(), Joined({Bytes("ATHALVEXA"), Bytes({0x03, 0x64, 13, 13, 13, 13})}));
    EXPECT_EQ(LinkState, 2);
    EXPECT_FALSE(rig.Driver->InProgMode);
    EXPECT_TRUE(rig.Programmer.Violations().empty());
}

TEST(SmartOpen, PowersAndResetsTheProgrammerBeforeReadingItsIdentification) {
    TSmartRig rig("ATmega128");
    LptDriver = &rig.Trace;
    rig.Driver->Open();
    const std::vector<TPinWrite> reset = rig.Trace.WritesOf(1);
    ASSERT_EQ(reset.size(), 3u);
    EXPECT_FALSE(reset[0].Level);
    EXPECT_FALSE(reset[1].Level);
    EXPECT_TRUE(reset[2].Level);
    // 300 ms with the data lines high, 500 ms in reset, 500 ms to start; port accesses add microseconds.
    EXPECT_GE(reset[1].TimeNs - reset[0].TimeNs, 300 * Ms);
    EXPECT_LT(reset[1].TimeNs - reset[0].TimeNs, 301 * Ms);
    EXPECT_GE(reset[2].TimeNs - reset[1].TimeNs, 500 * Ms);
    EXPECT_LT(reset[2].TimeNs - reset[1].TimeNs, 501 * Ms);
    for (int pin = 2; pin <= 9; ++pin)
        EXPECT_TRUE(rig.Trace.WritesOf(pin).back().Level) << pin;
    const std::vector<TPinWrite> clock = rig.Trace.WritesOf(14);
    const auto firstStrobe =
        std::find_if(clock.begin(), clock.end(), [](const TPinWrite& w) { return w.Level; });
    ASSERT_NE(firstStrobe, clock.end());
    EXPECT_GE(firstStrobe->TimeNs - reset[2].TimeNs, 500 * Ms);
    EXPECT_EQ(rig.Programmer.Restarts(), 1);
}

TEST(SmartOpen, AcceptsItsOwnIdentificationOrTheCommonOneExactly) {
    const struct {
        const char* Id;
        bool Vek;
        bool Accepted;
    } cases[] = {
        {"ATHALVEXA", false, true},  {"PIROX ISP", false, true},  {"PIROX ISP", true, true},
        {"ATISPVEKA", true, true},   {"ATHALVEXA", true, false},  {"ATISPVEKA", false, false},
        {"athalvexa", false, false}, {"ATHALVEXB", false, false}, {"PIROX IS ", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + (c.Vek ? " vek" : ""));
        TSmartRig rig("ATmega128");
        rig.Firmware().SetIdentification(c.Id);
        rig.Driver->VekVariant = c.Vek;
        const TRaised raised = RaisedBy([&] { rig.Driver->Open(); });
        if (c.Accepted) {
            EXPECT_EQ(raised, TRaised{});
            EXPECT_TRUE(rig.Host.Messages.empty());
            EXPECT_EQ(LinkState, 2);
        } else {
            EXPECT_EQ(raised, DriverError("ISP is not responding, check your communications settings"));
            EXPECT_EQ(rig.Host.Messages, std::vector<std::string>{WrongProgrammer});
            // Nothing is sent to a programmer of another kind.
            EXPECT_TRUE(rig.Received().empty());
            EXPECT_EQ(LinkState, 0);
        }
    }
}

TEST(SmartOpen, RefusesEveryFirmwareButTheRequiredOne) {
    for (const std::uint16_t version : {0x0363, 0x0364, 0x0365, 0x0464, 0x0000}) {
        SCOPED_TRACE(version);
        TSmartRig rig("ATmega128");
        rig.Firmware().SetFirmware(version);
        const TRaised raised = RaisedBy([&] { rig.Driver->Open(); });
        if (version == 0x0364) {
            EXPECT_EQ(raised, TRaised{});
            continue;
        }
        EXPECT_EQ(raised, (TRaised{"EFirmwareMisMatch", "Your ISP needs a firmware update", ""}));
        EXPECT_EQ(rig.Received(), Bytes({'V'}));
        EXPECT_EQ(LinkState, 0);
    }
}

TEST(SmartOpen, MissingOrUnusablePortsAreReported) {
    const struct {
        const char* Name;
        std::function<void(TSmartRig&)> Break;
        TRaised Expected;
    } cases[] = {
        {"port in use", [](TSmartRig& r) { r.Sim.SetOpenFails(true); },
         DriverError("LPT port not found or in use by another program")},
        {"no port object", [](TSmartRig&) { LptDriver = nullptr; },
         DriverError("LPT port not found or in use by another program")},
        {"port not there", [](TSmartRig& r) { r.Sim.SetSelectFails(true); }, {"EBadPort", "Bad Port", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmartRig rig("ATmega128");
        c.Break(rig);
        EXPECT_EQ(RaisedBy([&] { rig.Driver->Open(); }), c.Expected);
        EXPECT_EQ(rig.Programmer.Restarts(), 0);
    }
}

TEST(SmartOpen, PortIndexAboveTwoOpensLPT1) {
    const struct {
        int Stored;
        int Selected;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {200, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        TSmartRig rig("ATmega128");
        rig.Settings.WriteValue(SmartHardware, "BASEPORT", c.Stored, EnvironmentGroup);
        LptDriver = &rig.Trace;
        rig.Driver->Open();
        EXPECT_EQ(rig.Trace.Selections, std::vector<int>{c.Selected});
        EXPECT_EQ(rig.Driver->PortIndex, c.Selected - 1);
    }
}

// ---- parameters ----

TEST(SmartParameters, SpeedByteFollowsTheSpeedIndexAndSlowRunsAtFour) {
    const struct {
        int Index;
        bool Slow;
        std::uint8_t Speed;
    } cases[] = {{0, false, 0}, {1, false, 1},  {2, false, 3},   {3, false, 4},
                 {4, false, 6}, {5, false, 10}, {6, false, 100}, {7, false, 255},
                 {9, false, 0}, {0, true, 4},   {7, true, 4},    {9, true, 4}};
    TSmartRig rig("ATmega128");
    rig.Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Index) + (c.Slow ? " slow" : ""));
        rig.Programmer.ClearRecords();
        SpeedIndex = static_cast<std::uint8_t>(c.Index);
        rig.Driver->SendParameters(c.Slow);
        EXPECT_EQ(rig.Received(), Mega128Parameters(c.Speed));
    }
}

TEST(SmartParameters, DelaysOverridesOptionsAndResetDelayGoOutAsTheDeviceAndSettingsGiveThem) {
    const struct {
        const char* Device;
        std::uint8_t FlashOverride;
        std::uint8_t EEPROMOverride;
        std::uint16_t Reset;
        std::vector<std::uint8_t> Expected;
    } cases[] = {
        // Echo and polling.
        {"ATmega128", 0, 0, 50,
         Joined({Bytes({'T', 5, 5, 9, 9}), Bytes({'O', 0x15, 0x02, 0}), Bytes({'X', 0x00, 0x32})})},
        // An override replaces the device's delay for its own memory only.
        {"ATmega128", 7, 0, 300,
         Joined({Bytes({'T', 7, 7, 9, 9}), Bytes({'O', 0x15, 0x02, 0}), Bytes({'X', 0x01, 0x2C})})},
        {"ATmega128", 0, 3, 65535,
         Joined({Bytes({'T', 5, 5, 3, 9}), Bytes({'O', 0x15, 0x02, 0}), Bytes({'X', 0xFF, 0xFF})})},
        // Neither echo nor polling; delays from the option that precedes the live one.
        {"AT90S1200", 0, 0, 0,
         Joined({Bytes({'T', 9, 9, 9, 19}), Bytes({'O', 0x14, 0x00, 0}), Bytes({'X', 0, 0})})},
        // Polling, paged EEPROM and option 8.
        {"ATmega2560", 0, 0, 250,
         Joined({Bytes({'T', 5, 5, 9, 9}), Bytes({'O', 0x15, 0x0E, 0}), Bytes({'X', 0x00, 0xFA})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Device) + " " + std::to_string(c.Reset));
        TSmartRig rig(c.Device);
        rig.Open();
        rig.Driver->FlashTimeOverride = c.FlashOverride;
        rig.Driver->EEPROMTimeOverride = c.EEPROMOverride;
        ResetDelay = c.Reset;
        SpeedIndex = 0;
        rig.Driver->SendParameters(false);
        EXPECT_EQ(rig.Received(), c.Expected);
        EXPECT_EQ(rig.Firmware().ResetDelayMs(), c.Reset);
    }
}

// ---- status and wire failures ----

TEST(SmartStatus, EveryStatusMapsToItsException) {
    const struct {
        std::vector<std::uint8_t> Status;
        TRaised Expected;
        bool LeavesProgMode;
    } cases[] = {
        {Bytes({13}), {}, false},
        {Bytes({'?', '$'}), {"EBadCheckSum", "Bad CheckSum", ""}, true},
        {Bytes({'?', 'C'}),
         {"ETargetNotFound",
          "Your target device is not responding, check power, connections & clock settings", ""},
         true},
        {Bytes({'?', 'V'}), {"EVerifyError", "Your target device failed verification", ""}, true},
        {Bytes({'?', 'Q'}), DriverError(CommsFailed), true},
        {Bytes({'?', 13}), DriverError(CommsFailed), true},
        {Bytes({'A'}), DriverError(CommsFailed), false},
        {Bytes({0}), DriverError(CommsFailed), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Status));
        TSmartRig rig("ATmega128");
        rig.Open();
        rig.Driver->BeginOperation();
        rig.Firmware().FailNext('l', c.Status);
        EXPECT_EQ(RaisedBy([&] { rig.Driver->ReadLockBits(); }), c.Expected);
        EXPECT_EQ(rig.Driver->InProgMode, !c.LeavesProgMode);
        // Both bytes of a failure are taken: the next command is in step.
        EXPECT_EQ(RaisedBy([&] { rig.Driver->CheckFirmware(); }), TRaised{});
    }
}

TEST(SmartWire, HandshakeFailuresEndInTheirMessageAfterTheirLimit) {
    const struct {
        const char* Name;
        std::function<void(TSmartRig&)> Break;
        std::function<void(TSmartParallel&)> Call;
        const char* Message;
        std::uint64_t MinNs;
        std::uint64_t MaxNs;
    } cases[] = {
        // Two seconds for ready.
        {"ready stuck low, sending", [](TSmartRig& r) { r.Programmer.SetReadyLine(rlStuckLow); },
         [](TSmartParallel& d) { d.WriteByte('V'); }, TimedOut, 2000 * Ms, 2001 * Ms},
        {"ready stuck low, receiving", [](TSmartRig& r) { r.Programmer.SetReadyLine(rlStuckLow); },
         [](TSmartParallel& d) { d.ReadByte(); }, TimedOut, 2000 * Ms, 2001 * Ms},
        // 65535 polls for the acknowledgement of a sent bit, at a microsecond each.
        {"ready stuck high, sending", [](TSmartRig& r) { r.Programmer.SetReadyLine(rlStuckHigh); },
         [](TSmartParallel& d) { d.WriteByte('V'); }, TimedOut, 65 * Ms, 70 * Ms},
        // PollLimit polls per edge of a received bit.
        {"ready stuck high, receiving",
         [](TSmartRig& r) {
             r.Driver->SendCommand('S');
             r.Programmer.SetReadyLine(rlStuckHigh);
         },
         [](TSmartParallel& d) { d.ReadByte(); }, CommsFailed, 500 * Ms, 505 * Ms},
        {"wrong echo", [](TSmartRig& r) { r.Programmer.SetEchoByte('+'); },
         [](TSmartParallel& d) { d.WriteByte('V'); }, CommsFailed, 0, Ms},
        // The programmer waits for a byte, so there is nothing to receive.
        {"nothing to receive", [](TSmartRig&) {}, [](TSmartParallel& d) { d.ReadByte(); }, CommsFailed, 0,
         Ms},
        // The programmer has a byte for the host, so it takes none.
        {"answer pending", [](TSmartRig& r) { r.Driver->SendCommand('V'); },
         [](TSmartParallel& d) { d.WriteByte('V'); }, TimedOut, 0, Ms},
        // A programmer that is not powered never acknowledges.
        {"programmer off", [](TSmartRig& r) { r.Sim.SetPin(2, false); },
         [](TSmartParallel& d) { d.WriteByte('V'); }, TimedOut, 65 * Ms, 70 * Ms},
        // One second for ready to come back after a bit: an erase of 250 units of 5 ms takes longer.
        {"no re-arm",
         [](TSmartRig& r) {
             r.Driver->SendCommand('T');
             for (const std::uint8_t delay : {5, 5, 9, 250})
                 r.Driver->WriteByte(delay);
             r.Driver->ReadCommandStatus();
         },
         [](TSmartParallel& d) { d.SendCommand('E'); }, TimedOut, 1000 * Ms, 1001 * Ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmartRig rig("ATmega128");
        rig.Open();
        c.Break(rig);
        const std::uint64_t start = rig.Now();
        EXPECT_EQ(RaisedBy([&] { c.Call(*rig.Driver); }), DriverError(c.Message));
        EXPECT_GE(rig.Now() - start, c.MinNs);
        EXPECT_LE(rig.Now() - start, c.MaxNs);
    }
}

TEST(SmartWire, TheProgrammerIsAwaitedWhileItWorks) {
    TSmartRig rig("ATmega128");
    rig.Open();
    rig.Driver->BeginOperation();
    // The erase keeps the programmer busy for the device's 9 units of 5 ms.
    const std::uint64_t start = rig.Now();
    rig.Driver->ChipErase();
    EXPECT_GE(rig.Now() - start, 45 * Ms);
    EXPECT_TRUE(rig.Programmer.Violations().empty());
}

TEST(SmartWire, WaitingForReadyLetsTheWindowWork) {
    TSmartRig rig("ATmega128");
    rig.Open();
    rig.Programmer.SetReadyLine(rlStuckLow);
    rig.Host.MessagePasses = 0;
    EXPECT_EQ(RaisedBy([&] { rig.Driver->WaitReady(); }), DriverError(TimedOut));
    EXPECT_GT(rig.Host.MessagePasses, 100000);
}

TEST(SmartWire, CommandsFrameTheirArgumentsAndReplies) {
    TSmartRig rig("ATmega128");
    rig.Open();
    std::string id;
    rig.Driver->ReadProgrammerID(id);
    EXPECT_EQ(id, "ATHALVEXA");
    rig.Driver->SendCommand('V');
    rig.Driver->CommandString(0, 2, id);
    EXPECT_EQ(rig.Received(), Bytes({'S', 'V'}));
    EXPECT_EQ(id, "\x03\x64");

    rig.Programmer.ClearRecords();
    rig.Driver->SetAddress(0);
    rig.Driver->SetAddress(0x1234);
    rig.Driver->SetAddress(0x10000);
    EXPECT_EQ(rig.Received(), Bytes({'z', 0, 'A', 0, 0, 'A', 0x12, 0x34, 'A', 0x00, 0x00, 'z', 1}));

    rig.Programmer.ClearRecords();
    rig.Driver->LoadExtendedAddress(1);
    EXPECT_EQ(rig.Received(), Bytes({'I', 0x4D, 'I', 0x00, 'I', 0x01, 'I', 0x00}));
}

TEST(SmartWire, ABlockThatDoesNotFitTheBufferIsRefusedBeforeItIsAsked) {
    TSmartRig rig("ATmega128");
    rig.Open();
    std::vector<std::uint8_t> buffer(16, 0xA5);
    const struct {
        std::uint32_t Start;
        std::uint16_t Count;
        bool Fits;
    } cases[] = {{0, 16, true}, {8, 8, true},   {16, 0, true},
                 {8, 9, false}, {17, 0, false}, {0xFFFFFFF0, 32, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Start) + "+" + std::to_string(c.Count));
        rig.Programmer.ClearRecords();
        const TRaised raised = RaisedBy([&] { rig.Driver->CommandBlock(buffer, 'b', c.Start, c.Count); });
        if (c.Fits) {
            EXPECT_EQ(raised, TRaised{});
            EXPECT_EQ(rig.Received(), Bytes({'b', c.Count, 0}));
            continue;
        }
        EXPECT_EQ(raised.Kind, "EISPException");
        EXPECT_NE(raised.Message.find("reaches past the buffer"), std::string::npos) << raised.Message;
        EXPECT_TRUE(rig.Received().empty());
        EXPECT_EQ(buffer.size(), 16u);
    }
}

// ---- programming mode and the start of an operation ----

TEST(SmartStart, BeginOperationEntersProgrammingModeAndChecksTheSignature) {
    TSmartRig rig("ATmega128");
    rig.Open();
    SpeedIndex = 0;
    rig.Driver->BeginOperation();
    EXPECT_EQ(rig.Received(), Mega128Start());
    EXPECT_TRUE(rig.Driver->InProgMode);
    EXPECT_TRUE(rig.Chip.ProgrammingMode());
    // In programming mode the next start only sends the parameters and reads the signature.
    rig.Programmer.ClearRecords();
    rig.Driver->BeginOperation();
    EXPECT_EQ(rig.Received(),
              Joined({Mega128Parameters(0), Mega128Parameters(4), Bytes({'s'}), Mega128Parameters(0)}));
}

TEST(SmartStart, OneFailedExchangeIsAnsweredWithACloseAndReopen) {
    TSmartRig rig("ATmega128");
    rig.Open();
    rig.Firmware().FailNext('T', Bytes({'?', 'Q'}));
    EXPECT_EQ(RaisedBy([&] { rig.Driver->BeginOperation(); }), TRaised{});
    EXPECT_EQ(rig.Programmer.Restarts(), 2);
    EXPECT_TRUE(rig.Driver->InProgMode);
    // The failed "T", then the reopen's identification check and parameters, then the start.
    EXPECT_EQ(rig.Firmware().Commands(),
              (std::vector<char>{'T', 'V', 'T', 'O', 'X', 'P', 'T', 'O', 'X', 's', 'T', 'O', 'X'}));
}

TEST(SmartStart, WhatTheRetryCannotMendPassesOn) {
    const struct {
        const char* Name;
        std::function<void(TSmartRig&)> Break;
        TRaised Expected;
        int Restarts;
    } cases[] = {
        {"second failure",
         [](TSmartRig& r) {
             r.Firmware().FailNext('T', Bytes({'?', 'Q'}), 2);
         },
         DriverError(CommsFailed), 2},
        {"firmware changed",
         [](TSmartRig& r) {
             r.Firmware().FailNext('T', Bytes({'?', 'Q'}));
             r.Firmware().SetFirmware(0x0363);
         },
         {"EFirmwareMisMatch", "Your ISP needs a firmware update", ""},
         2},
        // A target that does not answer is not retried.
        {"target absent",
         [](TSmartRig& r) { r.Chip.SetPowered(false); },
         {"ETargetNotFound",
          "Your target device is not responding, check power, connections & clock settings", ""},
         1},
        {"bad checksum",
         [](TSmartRig& r) {
             r.Firmware().FailNext('P', Bytes({'?', '$'}));
         },
         {"EBadCheckSum", "Bad CheckSum", ""},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmartRig rig("ATmega128");
        rig.Open();
        c.Break(rig);
        EXPECT_EQ(RaisedBy([&] { rig.Driver->BeginOperation(); }), c.Expected);
        EXPECT_EQ(rig.Programmer.Restarts(), c.Restarts);
        EXPECT_FALSE(rig.Driver->InProgMode);
    }
}

TEST(SmartStart, AChipOfAnotherKindStopsTheOperationAfterASecondRead) {
    TSmartRig rig("ATmega128");
    const TDevice* mega8 = DeviceList->FindByName("ATmega8", SmartKind);
    rig.Driver->SetDevice(mega8);
    rig.Open();
    SpeedIndex = 0;
    THexList image = rig.Sized(static_cast<std::uint32_t>(mega8->FlashSize));
    image.SetValue(0, 0x12);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ProgramFlash(image); }),
              DriverError("Signature Read 1E9702 Not Recognised, the ATmega8 has 1E9307"));
    EXPECT_EQ(rig.Firmware().Commands(),
              (std::vector<char>{'T', 'O', 'X', 'P', 'T', 'O', 'X', 's', 'T', 'O',
                                 'X', 'p', 'P', 'T', 'O', 'X', 's', 'T', 'O', 'X'}));
    EXPECT_EQ(rig.Chip.Flash()[0], 0xFF);
    EXPECT_EQ(rig.Programmer.Restarts(), 1);

    // Erasing is refused too; reading the signature reports what is there.
    rig.Chip.Flash()[1] = 0x34;
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ChipErase(); }).Kind, "EISPException");
    EXPECT_EQ(rig.Chip.Flash()[1], 0x34);
    std::string signature;
    rig.Driver->ReadSignature(signature);
    EXPECT_EQ(signature, "1E9702");
}

TEST(SmartStart, ChipEraseGoesOnWhenTheStartFails) {
    TSmartRig rig("ATmega128");
    rig.Open();
    // The start and its reopen both fail; the erase is still sent.
    rig.Firmware().FailNext('T', Bytes({'?', 'Q'}), 2);
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ChipErase(); }), TRaised{});
    const std::vector<char>& commands = rig.Firmware().Commands();
    EXPECT_EQ(std::vector<char>(commands.end() - 9, commands.end()),
              (std::vector<char>{'T', 'O', 'X', 'z', 'A', 'E', 'T', 'O', 'X'}));
}

TEST(SmartStart, LeavingProgrammingModeSendsItsCommandOnlyInTheMode) {
    TSmartRig rig("ATmega128");
    rig.Open();
    rig.Driver->LeaveProgMode();
    EXPECT_TRUE(rig.Received().empty());

    rig.Driver->EnterProgMode();
    EXPECT_TRUE(rig.Driver->InProgMode);
    rig.Driver->LeaveProgMode();
    EXPECT_EQ(rig.Received(), Bytes({'P', 'p'}));
    EXPECT_FALSE(rig.Driver->InProgMode);
    EXPECT_FALSE(rig.Chip.ProgrammingMode());

    // A failed leave still ends the mode.
    rig.Driver->EnterProgMode();
    rig.Firmware().FailNext('p', Bytes({'A'}));
    EXPECT_EQ(RaisedBy([&] { rig.Driver->LeaveProgMode(); }), DriverError(CommsFailed));
    EXPECT_FALSE(rig.Driver->InProgMode);
}

TEST(SmartStart, RunTargetReleasesTheTarget) {
    TSmartRig rig("ATmega128");
    rig.Open();
    rig.Driver->RunTarget();
    const std::vector<char>& commands = rig.Firmware().Commands();
    EXPECT_EQ(commands.front(), 'T');
    EXPECT_EQ(commands.back(), 'p');
    EXPECT_FALSE(rig.Driver->InProgMode);
    EXPECT_FALSE(rig.Chip.ProgrammingMode());
    EXPECT_EQ(rig.Chip.Log().back().Bytes[0], 0x30);
}

TEST(SmartStart, CloseLeavesThePortAndSavesTheSettings) {
    TSmartRig rig("ATmega128");
    rig.Open();
    rig.Driver->BeginOperation();
    rig.Driver->Close();
    EXPECT_FALSE(rig.Driver->InProgMode);
    EXPECT_EQ(rig.Sim.Active(), 0);
    EXPECT_EQ(rig.Settings.ReadInteger(SmartHardware, "RESETDELAY", -1), 50);
}

// ---- dialogs ----

TEST(SmartOptions, CancelRaisesTheSilentAbortAndOkStoresAndReopens) {
    TSmartRig rig("ATmega128");
    rig.Open();
    EXPECT_EQ(RaisedBy([&] { rig.Driver->ShowOptions(); }), (TRaised{"EAbort", "Cancelled", ""}));
    ASSERT_TRUE(rig.Host.Shown);
    EXPECT_EQ(rig.Host.Shown->Ports, std::vector<std::string>{"LPT1"});
    EXPECT_EQ(rig.Host.Shown->PortIndex, 0);
    EXPECT_EQ(rig.Host.Shown->SpeedIndex, 3);
    EXPECT_EQ(rig.Host.Shown->ResetDelay, 50u);
    EXPECT_TRUE(rig.Host.Shown->SkipBlankEEPROM);
    EXPECT_EQ(rig.Host.Shown->FlashTime, 0u);
    EXPECT_EQ(rig.Host.Shown->LinkState, 2);
    EXPECT_EQ(rig.Programmer.Restarts(), 1);

    TSetupValues entries = *rig.Host.Shown;
    entries.SpeedIndex = 6;
    entries.ResetDelay = 300;
    entries.SkipBlankEEPROM = false;
    entries.FlashTime = 12;
    entries.EEPROMTime = 7;
    rig.Host.Entries = entries;
    rig.Host.Ok = true;
    rig.Programmer.ClearRecords();
    rig.Driver->ShowOptions();
    EXPECT_EQ(SpeedIndex, 6);
    EXPECT_EQ(ResetDelay, 300);
    EXPECT_FALSE(PartialWrite);
    EXPECT_EQ(rig.Driver->FlashTimeOverride, 12);
    EXPECT_EQ(rig.Driver->EEPROMTimeOverride, 7);
    EXPECT_EQ(rig.Programmer.Restarts(), 2);
    EXPECT_EQ(rig.Received(),
              Joined({Bytes({'V', 'T', 12, 12, 7, 9, 'O', 0x15, 0x02, 100, 'X', 0x01, 0x2C})}));
    EXPECT_EQ(rig.Settings.ReadInteger(SmartHardware, "SCKSLOWDOWN", -1), 6);
    EXPECT_FALSE(rig.Settings.ReadBoolean(SmartHardware, "PARTIALWRITE", true));
}

TEST(SmartStatusDialog, ReportsPortProgrammerFirmwareAndTarget) {
    const std::vector<std::string> head = {"Printer Port: LPT1 Port Address:378", "Printer Port Driver: OK"};
    const std::vector<std::string> programmer = {
        "======== General Information =======", "Programmer ID: ATHALVEXA", "Hardware Version: 2.1",
        "Device Selected: ATmega128"};
    const auto lines = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        const char* Name;
        const char* Chip;
        std::function<void(TSmartRig&)> Break;
        std::string Firmware;
        std::vector<std::string> Lines;
    } cases[] = {
        {"all well", "ATmega128", [](TSmartRig&) {}, "3.64",
         lines({head, programmer, {"Target Device Signature: 1E9702 (OK)"}})},
        {"another chip", "ATmega8", [](TSmartRig&) {}, "3.64",
         lines({head, programmer, {"Signature Read 1E9307 Not Recognised", "Correct Sig: 1E9702"}})},
        {"no target", "ATmega128", [](TSmartRig& r) { r.Chip.SetPowered(false); }, "3.64",
         lines({head, programmer, {"*Target device not responding"}})},
        {"silent programmer", "ATmega128", [](TSmartRig& r) { r.Programmer.SetEchoByte('+'); },
         "Unknown Hardware not available",
         lines({head, {"*Communications to Programmer Failed", "======== General Information ======="}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmartRig rig(c.Chip);
        rig.Driver->SetDevice(DeviceList->FindByName("ATmega128", SmartKind));
        rig.Open();
        c.Break(rig);
        rig.Driver->ShowStatus("1.2.3");
        ASSERT_EQ(rig.Host.Information.size(), 1u);
        EXPECT_EQ(rig.Host.Information[0].Software, "1.2.3");
        EXPECT_EQ(rig.Host.Information[0].Firmware, c.Firmware);
        EXPECT_EQ(rig.Host.Information[0].Lines, c.Lines);
    }
}

TEST(SmartStatusDialog, ShowsAnUnavailablePortDriver) {
    TSmartRig rig("ATmega128");
    rig.Driver->PortIndex = 1;
    LptDriver = nullptr;
    rig.Driver->ShowStatus("1.0");
    ASSERT_EQ(rig.Host.Information.size(), 1u);
    EXPECT_EQ(rig.Host.Information[0].Lines,
              (std::vector<std::string>{
                  "Printer Port: LPT2 Port Address:000", "Printer Port Driver: Unavailable",
                  "*Communications to Programmer Failed", "======== General Information ======="}));
}

} // namespace
