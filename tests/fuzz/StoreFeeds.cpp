#include "fuzz/StoreFeeds.h"

#include "fuzz/FuzzInput.h"
#include "platform/Archive.h"
#include "platform/VirtualClock.h"
#include "sim/FeedEngine.h"
#include "storage/PasswordHash.h"
#include "storage/SensorCalibration.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <type_traits>
#include <vector>

namespace {

// A store as its constructor leaves it in an empty program folder, made once.
template <class Store>
const Store& FreshStore()
{
    static const std::unique_ptr<Store> store = [] {
        CFeedFolderScope folder;
        std::error_code ec;
        std::filesystem::remove(FeedFolder() / Store::FILE_NAME, ec);
        return std::make_unique<Store>();
    }();
    return *store;
}

// The settings as Load leaves them after reading the bytes. A password kept in the clear
// gets the cheap hash that the write would otherwise make at full cost.
std::vector<BYTE> SettingsRoundTrip(const std::vector<BYTE>& bytes)
{
    CSettings settings = FeedSettings();
    settings.SetDefaults();
    CArchiveReader ar(bytes);
    settings.Serialize(ar);
    if (!IsWellFormedPasswordHash(settings.CalibrationPassword))
        settings.CalibrationPassword = HashPassword(settings.CalibrationPassword, std::vector<BYTE>(8, 0x5A), 1);
    return settings.ToBytes();
}

template <class Store>
std::vector<BYTE> StoreRoundTrip(const std::vector<BYTE>& bytes)
{
    Store store = FreshStore<Store>();
    if constexpr (std::is_same_v<Store, CSensorCalibration>)
        store.SetSensorTypeDefaults(ALL_SENSOR_TYPES);
    CArchiveReader ar(bytes);
    store.Serialize(ar);
    if constexpr (std::is_same_v<Store, CSensorsDefinition>)
        store.RecomputeAll();   // as the program does once the store is loaded
    CArchiveWriter out;
    store.Serialize(out);
    return out.Bytes();
}

template <class Read>
void CheckRoundTrip(const BYTE* data, std::size_t size, Read read, const char* what)
{
    CFeedFolderScope folder;
    CVirtualClock clock;
    clock.Install();
    const std::vector<BYTE> first = read(std::vector<BYTE>(data, data + size));
    FuzzCheck(read(first) == first, what);
}

}  // namespace

void FeedSettingsFile(const BYTE* data, std::size_t size)
{
    CheckRoundTrip(data, size, SettingsRoundTrip, "settings written again give other bytes");
}

void FeedCalibrationStore(const BYTE* data, std::size_t size)
{
    CheckRoundTrip(data, size, StoreRoundTrip<CSensorCalibration>, "the calibration store written again gives other bytes");
}

void FeedUserSensorStore(const BYTE* data, std::size_t size)
{
    CheckRoundTrip(data, size, StoreRoundTrip<CSensorsDefinition>, "the user sensors written again give other bytes");
}
