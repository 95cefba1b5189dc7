#include "sim/ParserFeed.h"

#include "logger/CommView.h"
#include "logger/LoggerStatus.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/QuickSettings.h"
#include "sim/SimSerial.h"
#include "storage/Settings.h"
#include "sim/EngineInternals.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Com = 7;

// One program folder for the whole run, so the settings never touch the user's.
void EnsureProgramFolder()
{
    static bool done = false;
    if (done)
        return;
    const auto folder = std::filesystem::temp_directory_path() / ("corvanta-feed-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("CORVANTA_HOME", folder.c_str(), 1);
    done = true;
}

// Puts a matching checksum at the end of every download, daily-download and small-logger
// packet whose header the stream holds, so that packets reach the work behind their checks.
void SealPackets(std::vector<BYTE>& bytes, bool relayed)
{
    struct Form {
        std::vector<BYTE> Header;
        std::size_t Length;   // number, data and checksum
        unsigned Preset;
    };
    const Form forms[] = {
        {{0xEB, 0x93}, relayed ? 2u + 75u + 1u : 2u + 256u + 1u, 0xEBu + 0x93u},
        {{0xBE, 0xA5}, 1u + 74u + 1u, 0xBEu + 0xA5u},
        {{0xE5, 0xA5, 0x6B}, 1u + 240u + 1u, 0x154u},
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (const Form& f : forms) {
            const std::size_t start = i + f.Header.size();
            if (start + f.Length > bytes.size() || !std::equal(f.Header.begin(), f.Header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i)))
                continue;
            unsigned sum = f.Preset;
            for (std::size_t k = start; k + 1 < start + f.Length; ++k)
                sum += bytes[k];
            bytes[start + f.Length - 1] = static_cast<BYTE>(sum & 0xFF);
            i = start + f.Length - 1;
            break;
        }
    }
}

}  // namespace

void FeedParser(const BYTE* data, std::size_t size)
{
    if (size == 0)
        return;
    EnsureProgramFolder();
    CVirtualClock clock;
    clock.Install();
    CSimSerialFactory serial;
    serial.Install();
    serial.SetPresent(Com, true);
    CScriptedPrompts prompts;
    CPromptsScope promptsScope(&prompts);

    const std::unique_ptr<CSettings> quickSettings = MakeQuickSettings();
    CSettings& settings = *quickSettings;
    settings.ComPort = Com;
    auto engine = std::make_unique<CTarsenix>();
    engine->SetSettings(&settings);
    CCommView view;
    engine->SetNotifyWnd(&view);

    const BYTE mode = data[0];
    CEngineInternals::Records(*engine).Found().Tarsenix = (mode & 1) ? 1 : 0;
    CEngineInternals::Records(*engine).Found().WirelessUnit = (mode & 32) ? 1 : 0;
    CEngineInternals::Records(*engine).Found().Cradle = (mode & 2) ? 1 : 0;
    CEngineInternals::Records(*engine).Found().Brisolane = (mode & 4) ? 1 : 0;
    CEngineInternals::Records(*engine).Found().Receiver = (mode & 8) ? 1 : 0;
    CEngineInternals::Records(*engine).Logger().FirmwareVersion = (mode & 16) ? 10.0 : 5.0;

    if (!CEngineInternals::Port(*engine).SetOpen(TRUE))
        return;
    CEngineInternals::Detection(*engine).SetCurrentPort(Com);
    engine->ArmTimer(TIMER_SERIAL_POLL);
    CEngineInternals::Records(*engine).Found().Connected = 1;

    std::size_t pos = 1;
    std::uint64_t settleMs = 100;
    if ((mode & 64) && size >= 4) {
        // Three more bytes put a download in progress: the logger's sensor byte and sample
        // count as its status would leave them, and what runs (a logger download, a daily
        // download announced by a cradle of a model and sample form, CSV logging).
        const BYTE sensors = data[1];
        const DWORD samples = 1u + data[2] * 3u;
        const BYTE what = data[3];
        pos = 4;
        DecodeSensorByte(CEngineInternals::Context(*engine), sensors, FALSE);
        CEngineInternals::Records(*engine).Logger().Interval = 60;
        CEngineInternals::Records(*engine).Logger().NumberOfSamples = samples;
        CEngineInternals::Records(*engine).Logger().ShortSampleCount = static_cast<WORD>(samples);
        if (what & 1)
            engine->BeginDownload();
        if (what & 2) {
            CradleStatusInfo& cradle = CEngineInternals::Records(*engine).Cradle();
            cradle.CradleModel = static_cast<BYTE>(std::min((what >> 2) & 7, 4));
            cradle.TenBitSamples = (what & 0x20) ? 1 : 0;
            cradle.CradleContactOn = (what & 0x40) ? 1 : 0;
            cradle.SensorByte = sensors;
            cradle.Interval = 60;
            cradle.NumberOfSamples = samples;
            engine->StartDailyDownloadPoll();
        }
        settings.SummaryLogEnabled = (what & 0x80) ? 1 : 0;
        // Long enough for the download watchdog and the daily-download poll to end what
        // is left.
        if (what & 3)
            settleMs = 9000;
    }
    std::vector<BYTE> line(data + pos, data + size);
    if (mode & 128)
        SealPackets(line, engine->ReceiverFound() != 0);

    // Chunk sizes come from the data too, so frames are split at every place.
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t chunk = 1 + (line[at] % 97);
        const std::size_t take = std::min(chunk, line.size() - at);
        serial.Inject(Com, std::vector<BYTE>(line.begin() + static_cast<std::ptrdiff_t>(at),
                                             line.begin() + static_cast<std::ptrdiff_t>(at + take)));
        at += take;
        clock.Advance(20);
    }
    clock.Advance(settleMs);
}
