// The port table: COM numbers to device paths, the CORVANTA_PORTS override list, and which
// ports count as present.
#include "platform/PortTable.h"

#include "sim/PortsVariable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {


// A temporary folder with a fake /sys/class/tty tree and device nodes (plain files).
class PortTablePresence : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("corvanta-ports-" + std::to_string(getpid()) + "-"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        fs::create_directories(Root / "sys");
        Table.SetSysfsRoot((Root / "sys").string());
        Table.SetOverrides("");
    }
    void TearDown() override { fs::remove_all(Root); }

    // A tty the kernel shows with a device behind it; type is the UART type file, if any.
    void AddKernelTty(const std::string& name, std::optional<int> type = std::nullopt)
    {
        fs::create_directories(Root / "sys" / name / "device");
        if (type)
            std::ofstream(Root / "sys" / name / "type") << *type << "\n";
    }
    std::string AddNode(const std::string& name)
    {
        const fs::path node = Root / name;
        std::ofstream(node) << "";
        return node.string();
    }

    fs::path Root;
    CPortTable Table;
};

} // namespace

TEST(PortTable, MapsTheThreeRangesAtTheirBoundaries)
{
    const struct {
        int Com;
        const char* Path;
    } cases[] = {
        {0, ""},
        {-1, ""},
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {255, ""},
    };
    CPortTable table;
    table.SetOverrides("");
    for (const auto& c : cases) {
        EXPECT_EQ(table.PathFor(c.Com), c.Path) << "COM" << c.Com;
        EXPECT_EQ(CPortTable::TablePath(c.Com), c.Path) << "COM" << c.Com;
    }
    EXPECT_EQ(CPortTable::KernelName(33), "ttyUSB0");
    EXPECT_EQ(PortName(5), "COM5");
    EXPECT_EQ(PortName(12), "COM12");
}

TEST(PortTable, ParsesOverridesAndIgnoresMalformedPairs)
{
    const auto parsed = CPortTable::ParseOverrides(
        "5=/dev/pts/3,"                            // kept
        " 6 = /dev/serial/by-id/usb-FTDI-if00 ,"   // kept, blanks trimmed
        "200=/dev/pts/9,"                          // kept: beyond the table, within 1-255
        "255=/dev/pts/10,"                         // kept: the highest number
        "0=/dev/pts/1,"                            // number out of range
        "256=/dev/pts/1,"                          // number out of range
        "-7=/dev/pts/1,"                           // sign
        "+7=/dev/pts/1,"                           // sign
        "7x=/dev/pts/1,"                           // not a number
        "COM8=/dev/pts/1,"                         // not a number
        "=/dev/pts/1,"                             // no number
        "9=,"                                      // no path
        "10=relative/path,"                        // not absolute
        "11/dev/pts/1,"                            // no '='
        ",,"                                       // empty pairs
        "12=/dev/a=b");                            // '=' inside the path belongs to the path
    const std::map<int, std::string> expected = {
        {5, "/dev/pts/3"},
        {6, "/dev/serial/by-id/usb-FTDI-if00"},
        {12, "/dev/a=b"},
        {200, "/dev/pts/9"},
        {255, "/dev/pts/10"},
    };
    EXPECT_EQ(parsed, expected);
    EXPECT_TRUE(CPortTable::ParseOverrides("").empty());
    // Of two pairs for one number the later wins.
    EXPECT_EQ(CPortTable::ParseOverrides("4=/dev/one,4=/dev/two").at(4), "/dev/two");
}

TEST(PortTable, OverridesTakePrecedenceAndReloadRereadsTheEnvironment)
{
    CPortsVariable variable("33=/dev/pts/4,150=/dev/pts/5");
    CPortTable table;
    EXPECT_EQ(table.PathFor(33), "/dev/pts/4");
    EXPECT_EQ(table.PathFor(150), "/dev/pts/5");
    EXPECT_EQ(table.PathFor(34), "/dev/ttyUSB1");

    setenv(CPortTable::EnvironmentVariable, "34=/dev/pts/6", 1);
    EXPECT_EQ(table.PathFor(33), "/dev/pts/4") << "read once, until Reload";
    table.Reload();
    EXPECT_EQ(table.PathFor(33), "/dev/ttyUSB0");
    EXPECT_EQ(table.PathFor(34), "/dev/pts/6");
    EXPECT_EQ(table.PathFor(150), "");

    unsetenv(CPortTable::EnvironmentVariable);
    table.Reload();
    EXPECT_TRUE(table.Overrides().empty());
}

TEST_F(PortTablePresence, TablePortsNeedADeviceBehindTheKernelName)
{
    AddKernelTty("ttyS0", 4);                   // a UART with hardware
    AddKernelTty("ttyS1", 0);                   // a phantom UART: type unknown
    fs::create_directories(Root / "sys" / "ttyS2");   // a node without a device
    AddKernelTty("ttyS31");
    AddKernelTty("ttyUSB0");
    AddKernelTty("ttyACM31");
    AddKernelTty("ttyACM32");                   // beyond the table
    AddKernelTty("tty5");                       // a console, not a COM port
    EXPECT_EQ(Table.PresentPorts(), (std::vector<int> {1, 32, 33, 96}));
}

TEST_F(PortTablePresence, OverridePortsArePresentWhenTheirPathExists)
{
    AddKernelTty("ttyUSB0");
    AddKernelTty("ttyUSB1");
    const std::string there = AddNode("adapter");
    const std::string missing = (Root / "missing").string();
    // 33 is taken over by a missing path: the kernel's ttyUSB0 no longer counts for it.
    Table.SetOverrides("33=" + missing + ",7=" + there + ",120=" + there + ",8=" + missing);
    EXPECT_EQ(Table.PresentPorts(), (std::vector<int> {7, 34, 120}));
    EXPECT_EQ(Table.PathFor(33), missing);
}
