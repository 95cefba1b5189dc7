#pragma once
// The protocol engine's lines of text: the status line (StatusText) that the detection and
// status windows show and the main frame's status bar takes at every command try, the
// reply line the status window appends, and the status bar's own line with a count of
// every time it was set (so that the window layer sees a text shown again).
#include "platform/Types.h"

#include <string>
#include <string_view>

class CStatusLine {
public:
    const std::string& Text() const { return Status; }
    void SetText(std::string text) { Status = std::move(text); }
    void Append(std::string_view text) { Status += text; }
    void Clear() { Status.clear(); }

    const std::string& Reply() const { return ReplyLine; }
    void SetReply(std::string text) { ReplyLine = std::move(text); }

    // The status bar shows text.
    void ShowBar(const std::string& text)
    {
        BarLine = text;
        ++BarCount;
    }
    const std::string& BarText() const { return BarLine; }
    DWORD BarChanges() const { return BarCount; }

private:
    friend class CEngineInternals;

    std::string Status;
    std::string ReplyLine;
    std::string BarLine;
    DWORD BarCount = 0;
};
