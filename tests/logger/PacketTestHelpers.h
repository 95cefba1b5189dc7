#pragma once
// What the packet tests share: packets written as hex text, and the devices packets are
// built for (each connected unless its name says otherwise).
#include "logger/LoggerPackets.h"

#include <sstream>
#include <string>
#include <vector>

// "EB 92 F0 6D" as bytes.
inline std::vector<BYTE> Hex(const std::string& text)
{
    std::vector<BYTE> bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        bytes.push_back(static_cast<BYTE>(std::stoul(token, nullptr, 16)));
    return bytes;
}

inline PacketContext Logger(double firmware)
{
    PacketContext c;
    c.FirmwareVersion = firmware;
    c.Connected = true;
    return c;
}

inline PacketContext SmallLogger(double firmware)
{
    PacketContext c = Logger(firmware);
    c.BrisolaneFound = true;
    return c;
}

// A cradle of that model holding a logger of that firmware.
inline PacketContext Cradle(BYTE model, double loggerFirmware = 9.0)
{
    PacketContext c = Logger(loggerFirmware);
    c.CradleModel = model;
    return c;
}

inline PacketContext Disconnected(PacketContext c)
{
    c.Connected = false;
    return c;
}
