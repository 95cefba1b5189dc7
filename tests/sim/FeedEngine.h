#pragma once
// One protocol engine on the in-process line, for the feeds that run bytes from outside
// through it many thousand times (the seeded random streams and the fuzz targets).
//
// Everything a run could leave behind is made fresh for each object: the virtual clock,
// the line, the prompts, the engine with its calibration store, the cradle logs. Only the
// settings are made once per process and copied, as loading and writing them would cost
// more than the run itself; the line is opened without the settings save that detection
// does. The program folder is a folder of this process (in memory where the system has
// one) that CORVANTA_HOME names while the object lives.
#include "logger/CommView.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/SimSerial.h"
#include "storage/Settings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The folder of this process that the feeds use as program folder, made on first use.
const std::filesystem::path& FeedFolder();

// The settings the feeds start from, made once per process: the defaults, COM7 and a
// password hash that is cheap to check.
const CSettings& FeedSettings();

// Points CORVANTA_HOME at FeedFolder() for its lifetime, then back to what it was.
class CFeedFolderScope {
public:
    CFeedFolderScope();
    ~CFeedFolderScope();
    CFeedFolderScope(const CFeedFolderScope&) = delete;
    CFeedFolderScope& operator=(const CFeedFolderScope&) = delete;

private:
    std::optional<std::string> Old;
};

// A packet form: its header and the bytes after it (number, data and checksum); the sum
// of the checksum starts at Preset and takes every byte after the header.
struct FeedPacketForm {
    std::vector<BYTE> Header;
    std::size_t Length = 0;
    unsigned Preset = 0;
};
// Gives the packet of length bytes at `at` (its last byte the checksum) its checksum;
// FALSE when the bytes end before it does.
bool SealPacketAt(std::vector<BYTE>& bytes, std::size_t at, std::size_t length, unsigned preset);
// Puts a matching checksum at the end of every packet of the forms whose header the bytes
// hold from `from` on, so that packets reach the work behind their checks. A sealed
// packet is skipped whole.
void SealPackets(std::vector<BYTE>& bytes, const std::vector<FeedPacketForm>& forms, std::size_t from = 0);

class CFeedEngine {
public:
    static constexpr int Com = 7;

    CFeedEngine();
    ~CFeedEngine();
    CFeedEngine(const CFeedEngine&) = delete;
    CFeedEngine& operator=(const CFeedEngine&) = delete;

    // Opens the line on Com as detection leaves it and arms the serial poll; the engine
    // counts as connected. FALSE when the line did not open.
    bool OpenLine();
    // The bytes arrive in pieces whose sizes come from the bytes themselves and the piece's
    // number (smallest to smallest + 96), one poll period apart, so that frames are split
    // at every place.
    void ReceiveInPieces(const std::vector<BYTE>& bytes, std::size_t smallest = 1);
    // The bytes arrive at once; one poll period passes.
    void Receive(const std::vector<BYTE>& bytes);

    CFeedFolderScope Folder;
    CVirtualClock Clock;
    CSimSerialFactory Serial;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsScope{&Prompts};
    CSettings Settings;
    CCommView View;
    std::unique_ptr<CTarsenix> Engine;
};
