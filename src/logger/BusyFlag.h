#pragma once
// Sets one of the engine's busy flags (a timer tick or the parse running) for a scope and
// clears it however the scope ends.
#include "platform/Types.h"

class CBusyFlag {
public:
    explicit CBusyFlag(BYTE& flag) : Flag(flag) { Flag = 1; }
    ~CBusyFlag() { Flag = 0; }
    CBusyFlag(const CBusyFlag&) = delete;
    CBusyFlag& operator=(const CBusyFlag&) = delete;

private:
    BYTE& Flag;
};
