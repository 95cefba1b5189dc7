#pragma once
// What the packet tests share: packets written as hex text or put together from parts,
// texts as blank-padded fields, and the devices packets are built for (each connected
// unless its name says otherwise).
#include "logger/LoggerPackets.h"

#include <initializer_list>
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

// The parts one after the other.
inline std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const std::vector<BYTE>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The text cut or padded with blanks to width, as a field of bytes (or as a string where
// the field is read back as one).
template <typename Out = std::vector<BYTE>>
inline Out PaddedText(const std::string& text, std::size_t width)
{
    Out out(text.begin(), text.end());
    out.resize(width, ' ');
    return out;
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
