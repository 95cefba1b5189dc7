#pragma once
// Sets one of the engine's busy flags (a timer tick or the parse running) for a scope and
// clears it however the scope ends.

class CBusyFlag {
public:
    explicit CBusyFlag(bool& flag) : Flag(flag) { Flag = true; }
    ~CBusyFlag() { Flag = false; }
    CBusyFlag(const CBusyFlag&) = delete;
    CBusyFlag& operator=(const CBusyFlag&) = delete;

private:
    bool& Flag;
};
