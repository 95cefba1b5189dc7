/*
 * Turns COM numbers into device paths from two sources: overrides parsed from text, and a fixed
 * table of kernel names. An override wins wherever both know a number, for the path as well as for
 * presence. Reload and SetOverrides each replace the whole override list, while presence is looked
 * up in the file system on every call.
 */
#include "platform/PortTable.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <filesystem>

namespace {

struct TableRange {
    int FirstCom;
    const char* Name;
};

// Each range holds 32 ports.
constexpr int RangeSize = 32;
constexpr TableRange Ranges[] = {
    {1, "ttyS"},
    {33, "ttyUSB"},
    {65, "ttyACM"},
};

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A port number: 1-255 in decimal digits only ("05" is 5).
int ParsePortNumber(const std::string& text)
{
    // Three digits at most keep value below 1000, so it cannot overflow; "0005" is refused for its
    // length. 0 serves as the failure result because it lies below MinPort.
    if (text.empty() || text.size() > 3)
        return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return (value >= CPortTable::MinPort && value <= CPortTable::MaxPort) ? value : 0;
}

bool Exists(const std::filesystem::path& path)
{
    // The error_code form does not throw: a path that cannot be examined counts as absent.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

CPortTable::CPortTable()
{
    Reload();
}

void CPortTable::Reload()
{
    const char* text = std::getenv(EnvironmentVariable);
    OverrideList = ParseOverrides(text ? text : "");
}

void CPortTable::SetOverrides(const std::string& text)
{
    OverrideList = ParseOverrides(text);
}

std::map<int, std::string> CPortTable::ParseOverrides(const std::string& text)
{
    std::map<int, std::string> result;
    std::size_t start = 0;
    // The last pair sets start to one past the text's size, which ends the loop. Empty text or a
    // trailing comma yields one empty pair, skipped for its lack of an equals sign.
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        start = end + 1;

        // Only the first equals sign splits the pair, so a path may contain others, but not a
        // comma.
        const auto equals = pair.find('=');
        if (equals == std::string::npos)
            continue;
        const int com = ParsePortNumber(Trim(pair.substr(0, equals)));
        const std::string path = Trim(pair.substr(equals + 1));
        if (com == 0 || path.empty() || path.front() != '/')
            continue;
        result[com] = path;
    }
    return result;
}

std::string CPortTable::KernelName(int com)
{
    for (const auto& range : Ranges) {
        // COM40 falls in the range from 33 and becomes ttyUSB7.
        if (com >= range.FirstCom && com < range.FirstCom + RangeSize)
            return range.Name + std::to_string(com - range.FirstCom);
    }
    return {};
}

std::string CPortTable::TablePath(int com)
{
    const std::string name = KernelName(com);
    return name.empty() ? std::string() : "/dev/" + name;
}

std::string CPortTable::PathFor(int com) const
{
    const auto found = OverrideList.find(com);
    if (found != OverrideList.end())
        return found->second;
    return TablePath(com);
}

// Needs a number inside the table: an empty kernel name would make node the sysfs root itself.
bool CPortTable::TablePortPresent(int com) const
{
    const std::filesystem::path node = std::filesystem::path(SysfsRoot) / KernelName(com);
    if (!Exists(node / "device"))
        return false;
    // A UART that the serial core registered without finding hardware behind it reports
    // type 0 (unknown); opening it fails, so it is not offered.
    std::ifstream type(node / "type");
    int value = -1;
    // Only a type that reads as 0 rules the port out; without a readable type file it stays
    // present.
    if (type && (type >> value) && value == 0)
        return false;
    return true;
}

std::vector<int> CPortTable::PresentPorts() const
{
    std::vector<int> result;
    for (int com = MinPort; com <= MaxPort; ++com) {
        // An overridden number is judged by its own path alone, so a missing path hides it even
        // when the table's device is there.
        const auto found = OverrideList.find(com);
        if (found != OverrideList.end()) {
            if (Exists(found->second))
                result.push_back(com);
        } else if (!KernelName(com).empty() && TablePortPresent(com)) {
            result.push_back(com);
        }
    }
    return result;
}

std::string PortName(int com)
{
    return "COM" + std::to_string(com);
}
