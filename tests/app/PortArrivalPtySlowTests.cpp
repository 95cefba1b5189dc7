// End to end: the real program (offscreen, on Qt's own timers, the real clock and the
// termios serial device) starts with no device; a simulated logger's pseudo-terminal then
// appears in the port table, as a USB adapter plugged in does. The program finds it by
// itself in a quiet search (no detection window), the status bar names the logger; the
// adapter is then pulled out and the port is closed. Real time, kept to a few seconds.
#include "ProgramPtyFixture.h"

#include "logger/dialogs/TarsenixDetectionDialog.h"
#include "sim/SimLogger.h"

#include <QApplication>

#include <memory>

namespace {

constexpr int Com = 214;

bool DetectionBoxShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CTarsenixDetectionDialog*>(widget) && widget->isVisible())
            return true;
    return false;
}

class PortArrivalPtySlow : public ProgramOnPty<> {
protected:
    void SetUp() override { PrepareWithoutDevice(); }
};

TEST_F(PortArrivalPtySlow, ALoggerPluggedInIsFoundQuietlyAndItsRemovalClosesThePort)
{
    ASSERT_TRUE(App->InitInstance({}));
    CTarsenix& engine = Doc().Logger;
    // No logger anywhere: the user gives the start-up search up (Work offline), whatever
    // other ports the machine has.
    ASSERT_TRUE(DetectionBoxShown());
    engine.CancelDetection();
    QCoreApplication::processEvents();
    ASSERT_FALSE(DetectionBoxShown());
    ASSERT_EQ(engine.Connected(), 0);
    ASSERT_FALSE(engine.SerialPort().IsOpen());

    // The adapter is plugged in: its pseudo-terminal joins the port table.
    Pty.emplace();
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->State().Comment = "Cold store";
    Runner.emplace(*Pty, logger);
    Pty->RegisterAsPort(Com);

    bool quiet = false;
    bool boxShown = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            quiet = quiet || (engine.DetectionActive() && engine.QuietDetection());
            boxShown = boxShown || DetectionBoxShown();
            return engine.Connected() && !engine.DetectionActive();
        },
        std::chrono::seconds(8)))
        << engine.StatusText();
    EXPECT_TRUE(quiet);
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(engine.CurrentPort(), Com);
    EXPECT_EQ(engine.TarsenixFound(), 1);
    EXPECT_EQ(App->MainFrame->GetMessageText(), "Cold store was detected");

    // Pulled out: the port is closed and nothing is connected.
    Runner->Unplug();
    ASSERT_TRUE(RunUntil([&] { return !engine.Connected() && !engine.SerialPort().IsOpen(); }, std::chrono::seconds(4)));
    EXPECT_TRUE(Prompts.Messages().empty()) << Prompts.Messages().front();
}

}  // namespace
