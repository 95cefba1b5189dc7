#pragma once
// Sets CORVANTA_PORTS (or clears it, for nullptr) for as long as it lives and then puts
// the old value back.
#include "platform/PortTable.h"

#include <cstdlib>
#include <optional>
#include <string>

class CPortsVariable {
public:
    explicit CPortsVariable(const char* value)
    {
        if (const char* old = std::getenv(CPortTable::EnvironmentVariable))
            Saved = old;
        if (value)
            setenv(CPortTable::EnvironmentVariable, value, 1);
        else
            unsetenv(CPortTable::EnvironmentVariable);
    }
    ~CPortsVariable()
    {
        if (Saved)
            setenv(CPortTable::EnvironmentVariable, Saved->c_str(), 1);
        else
            unsetenv(CPortTable::EnvironmentVariable);
    }
    CPortsVariable(const CPortsVariable&) = delete;
    CPortsVariable& operator=(const CPortsVariable&) = delete;

private:
    std::optional<std::string> Saved;
};
