#pragma once
// Fixture of the protocol-engine tests: a fresh program folder, the virtual clock, an
// in-process serial line on COM7, scripted prompts, the communication view with a
// document that records what reaches it, the settings and the engine wired to them.
// Also builders of well-formed reply frames.
#include "logger/CommView.h"
#include "logger/PacketTestHelpers.h"
#include "logger/Tarsenix.h"
#include "sim/EngineInternals.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/QuickSettings.h"
#include "sim/SimFrames.h"
#include "sim/SimSerial.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// The document as the communication view sees it: every call is recorded in order.
class CRecordingDocument : public ICommViewClient {
public:
    struct Call {
        std::string Name;
        int A = 0;
        int B = 0;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> Calls;
    BYTE CommandPending = 0;
    // Runs inside OnDeviceStatus (a handler that shows a modal box lets ticks run).
    std::function<void()> DuringDeviceStatus;

    std::vector<Call> Named(const std::string& name) const
    {
        std::vector<Call> out;
        for (const Call& call : Calls)
            if (call.Name == name)
                out.push_back(call);
        return out;
    }

    void OnCommandTimer() override { Calls.push_back({"OnCommandTimer"}); }
    void OnDailyDownloadTimer() override { Calls.push_back({"OnDailyDownloadTimer"}); }
    void StatusDialog(int action, int code) override { Calls.push_back({"StatusDialog", action, code}); }
    void DetectionDialog(int action) override { Calls.push_back({"DetectionDialog", action}); }
    void OnDeviceStatus(int kind) override
    {
        Calls.push_back({"OnDeviceStatus", kind});
        if (DuringDeviceStatus) {
            auto action = std::move(DuringDeviceStatus);
            DuringDeviceStatus = nullptr;
            action();
        }
    }
    void RefreshSetupDialog() override { Calls.push_back({"RefreshSetupDialog"}); }
    void OnDownloadComplete(DownloadCompleteInfo& download) override
    {
        Calls.push_back({"OnDownloadComplete", static_cast<int>(download.Kind), static_cast<int>(download.GapSamples)});
        Downloads.push_back(std::move(download));
    }
    // The downloads handed over, channels and all.
    std::vector<DownloadCompleteInfo> Downloads;
    void ShowFetchProgress(int action, int value) override { Calls.push_back({"ShowFetchProgress", action, value}); }
    BOOL IsCommandPending() override { return CommandPending ? TRUE : FALSE; }
    void ClearCommandPending() override
    {
        CommandPending = 0;
        Calls.push_back({"ClearCommandPending"});
    }
    void RestartPendingCommand() override { Calls.push_back({"RestartPendingCommand"}); }
};

class EngineTest : public CStoreFolderTest {
protected:
    static constexpr int Com = 7;

    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Clock.Install();
        Serial.Install();
        Serial.SetPresent(Com, true);
        PromptsScope.emplace(&Prompts);
        Settings = MakeQuickSettings();
        Settings->ComPort = Com;
        Engine = std::make_unique<CTarsenix>();
        Engine->SetSettings(Settings.get());
        View = std::make_unique<CCommView>(&Document);
        Engine->SetNotifyWnd(View.get());
    }
    void TearDown() override
    {
        Engine.reset();
        View.reset();
        Settings.reset();
        PromptsScope.reset();
        CStoreFolderTest::TearDown();
    }

    // Opens the line and arms the poll, as detection does.
    void OpenAndPoll()
    {
        ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpen(TRUE));
        CEngineInternals::Detection(*Engine).SetCurrentPort(Com);
        ASSERT_TRUE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    }
    // The line to a logger the test has attached on Com opened as detection leaves it, and
    // the logger's status asked for and taken, so the engine knows its firmware.
    void ConnectAndReadStatus()
    {
        OpenAndPoll();
        CEngineInternals::Records(*Engine).Found().Connected = 1;
        CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
        CommandParametersStruct status;
        status.CommandCode = command_codes::CMD_GET_STATUS;
        Engine->AddCommand(status);
        ASSERT_TRUE(Engine->SendCommandList(FALSE));
        Clock.Advance(2000);
    }
    // Bytes arrive; one poll period passes.
    void Receive(const Bytes& bytes)
    {
        Serial.Inject(Com, bytes);
        Clock.Advance(20);
    }
    const FrameEntryTally& Entry(FrameEntry entry) const { return Engine->FrameEntries()[entry]; }

    CVirtualClock Clock;
    CSimSerialFactory Serial;
    CScriptedPrompts Prompts;
    std::optional<CPromptsScope> PromptsScope;
    CRecordingDocument Document;
    std::unique_ptr<CSettings> Settings;
    std::unique_ptr<CTarsenix> Engine;
    std::unique_ptr<CCommView> View;
};

// ---------------------------------------------------------------- frame builders

// count bytes that never look like a frame header.
inline Bytes Filler(std::size_t count, BYTE value = 0x11)
{
    return Bytes(count, value);
}

// A text byte near value (a comment holds nothing else).
inline BYTE TextByteNear(BYTE value)
{
    return (value >= 0x20 && value != 0x7F) ? value : static_cast<BYTE>(0x20 + (value & 0x3F));
}

// A status body of the type's length: fill bytes, but for the fields a logger's status
// must hold plausible values in (sensor byte, no samples, firmware of the long form and
// comment; see LoggerStatusFault).
inline Bytes LoggerStatusBody(BYTE type, BYTE fill = 0x11)
{
    Bytes p = Filler(SimLoggerStatusLength(type), fill);
    const auto comment = [&](std::size_t at) {
        std::fill(p.begin() + static_cast<std::ptrdiff_t>(at), p.begin() + static_cast<std::ptrdiff_t>(at + 32),
                  TextByteNear(fill));
    };
    if (type < 0x20) {
        p[0] = static_cast<BYTE>(fill & 0xE7);   // bits 3 and 4 are unused below firmware 10
        p[10] = p[11] = 0;                       // no samples
        comment(type < 0x10 ? 17 : 29);
    } else {
        p[0] = 10;                               // firmware 10
        p[1] = p[2] = 0;                         // no samples
        p[10] = static_cast<BYTE>(fill & 0x17);  // an external kind of 0 to 2
        comment(25);
    }
    return p;
}

// EB 90, the type byte and that body.
inline Bytes LoggerStatusFrame(BYTE type, BYTE fill = 0x11)
{
    return Concat({{0xEB, 0x90, type}, LoggerStatusBody(type, fill)});
}

// BE 09, the type byte and a body whose last byte is the checksum (off by one when bad).
inline Bytes CradleStatusFrame(BYTE type, bool goodChecksum = true, BYTE fill = 0x11)
{
    Bytes body = Filler(SimCradleStatusLength(type) - 1, fill);
    const unsigned sum = 0xBE + 0x09 + type + SimSum(body);
    body.push_back(static_cast<BYTE>((sum + (goodChecksum ? 0 : 1)) & 0xFF));
    return Concat({{0xBE, 0x09, type}, body});
}

// EB 80, the type byte, ten status bytes and the checksum.
inline Bytes WirelessStatusFrame(bool goodChecksum = true, BYTE unitId = 0x11, BYTE flags = 0x11)
{
    Bytes status = Filler(10);
    status[2] = unitId;
    status[3] = flags;
    const BYTE type = 0x01;
    const unsigned sum = 0xEB + 0x80 + type + SimSum(status);
    status.push_back(static_cast<BYTE>((sum + (goodChecksum ? 0 : 1)) & 0xFF));
    return Concat({{0xEB, 0x80, type}, status});
}

// E5 <second> 5A, the length byte L and L - 1 bytes: the type byte, filler (where a whole
// status has them: no samples and a text comment), the checksum.
inline Bytes BrisolaneStatusFrame(BYTE type, BYTE length = 60, bool goodChecksum = true, BYTE second = 0xA5)
{
    Bytes body = Concat({{type}, Filler(length > 2 ? static_cast<std::size_t>(length - 3) : 0)});
    if (body.size() >= 49) {
        body[2] = body[3] = 0;   // no samples
        std::fill(body.begin() + 17, body.begin() + 49, TextByteNear(0x11));
    }
    const unsigned sum = 0xE5 + 0xA5 + 0x5A + length + SimSum(body);
    body.push_back(static_cast<BYTE>((sum + (goodChecksum ? 0 : 1)) & 0xFF));
    return Concat({{0xE5, second, 0x5A, length}, body});
}
