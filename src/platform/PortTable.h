#pragma once
// COM numbers and the device paths behind them.
//
// The built-in table: COM1-32 are /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31 and COM65-96
// /dev/ttyACM0-31. The environment variable CORVANTA_PORTS adds or replaces entries with
// comma-separated NUMBER=PATH pairs (for example "5=/dev/pts/3,6=/dev/serial/by-id/usb-x"),
// numbers 1-255 and absolute paths; a pair that does not have that form is ignored, and of
// two pairs for one number the later wins.
//
// A table port counts as present only when the kernel shows a device behind it
// (<sysfs root>/NAME/device exists, and a UART's "type" is not 0, the mark of a phantom
// ttyS node). A port of the override list is present when its path exists.
#include <map>
#include <string>
#include <vector>

class CPortTable {
public:
    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 255;
    static constexpr const char* EnvironmentVariable = "CORVANTA_PORTS";
    static constexpr const char* DefaultSysfsRoot = "/sys/class/tty";

    // Reads CORVANTA_PORTS.
    CPortTable();

    // Re-reads CORVANTA_PORTS.
    void Reload();
    // Uses this text in place of the environment's until the next Reload.
    void SetOverrides(const std::string& text);
    void SetSysfsRoot(const std::string& root) { SysfsRoot = root; }
    const std::string& GetSysfsRoot() const { return SysfsRoot; }

    // The device path of COM<com>; empty when it has none.
    std::string PathFor(int com) const;
    // The COM numbers whose device is present now, ascending.
    std::vector<int> PresentPorts() const;

    const std::map<int, std::string>& Overrides() const { return OverrideList; }

    // The kernel's name of a table port ("ttyUSB0" for COM33); empty outside the table.
    static std::string KernelName(int com);
    // The built-in path ("/dev/ttyUSB0" for COM33); empty outside the table.
    static std::string TablePath(int com);
    // The well-formed pairs of an override text.
    static std::map<int, std::string> ParseOverrides(const std::string& text);

private:
    bool TablePortPresent(int com) const;

    std::map<int, std::string> OverrideList;
    std::string SysfsRoot = DefaultSysfsRoot;
};

// "COM5" for 5.
std::string PortName(int com);
