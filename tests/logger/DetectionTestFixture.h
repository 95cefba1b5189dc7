#pragma once
// Fixture of the detection and modem tests: the engine fixture with a communication view
// that records every message the engine sends, with the virtual time it arrived, and a
// device that records every write with its time and line speed and never answers.
#include "logger/EngineFixture.h"
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRecordingView : public CCommView {
public:
    using CCommView::CCommView;
    struct Message {
        std::uint64_t At;
        UINT Msg;
        WPARAM WParam;
    };
    std::vector<Message> Messages;
    // Runs inside the next detection-progress message (a handler that pumps).
    std::function<void()> DuringProgress;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Messages.push_back({Clock().MonotonicMs(), msg, wParam});
        if (msg == WM_DETECTION_PROGRESS && DuringProgress) {
            auto action = std::move(DuringProgress);
            DuringProgress = nullptr;
            action();
        }
        return CCommView::OnMessage(msg, wParam, lParam);
    }
    std::vector<Message> Of(UINT msg) const
    {
        std::vector<Message> out;
        for (const Message& m : Messages)
            if (m.Msg == msg)
                out.push_back(m);
        return out;
    }
};

// A port with nothing that answers, whose writes are kept in order.
class CWriteRecorder : public ISimDevice {
public:
    struct Write {
        std::uint64_t At;
        DWORD Baud;
        Bytes Data;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> Writes;
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override
    {
        Writes.push_back({Clock().MonotonicMs(), baud, Bytes(data, data + size)});
        return {};
    }
};

inline void PrintTo(const CWriteRecorder::Write& w, std::ostream* os)
{
    *os << "{" << w.At << " ms, " << w.Baud << " baud, " << w.Data.size() << " bytes:";
    for (std::size_t i = 0; i < w.Data.size() && i < 8; ++i)
        *os << " " << std::hex << static_cast<int>(w.Data[i]) << std::dec;
    *os << "}";
}

class DetectionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto view = std::make_unique<CRecordingView>(&Document);
        Recording = view.get();
        Engine->SetNotifyWnd(view.get());
        View = std::move(view);
    }
    std::shared_ptr<CWriteRecorder> Silent(int com)
    {
        auto recorder = std::make_shared<CWriteRecorder>();
        Serial.Attach(com, recorder);
        return recorder;
    }
    // Runs the virtual clock until the search is over (or a minute passed).
    bool RunSearch(std::uint64_t maxMs = 60000)
    {
        return Clock.AdvanceUntil([&] { return !Engine->DetectionActive(); }, maxMs, 50);
    }
    std::vector<WPARAM> Finished() const
    {
        std::vector<WPARAM> out;
        for (const auto& m : Recording->Of(WM_DETECTION_FINISHED))
            out.push_back(m.WParam);
        return out;
    }
    std::vector<WPARAM> Progress() const
    {
        std::vector<WPARAM> out;
        for (const auto& m : Recording->Of(WM_DETECTION_PROGRESS))
            out.push_back(m.WParam);
        return out;
    }

    CRecordingView* Recording = nullptr;
};

inline Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
