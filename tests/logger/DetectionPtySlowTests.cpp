// Detection on real pseudo-terminals through the termios device: two ports in the override
// list, a silent one and one with a simulated logger behind it. The virtual clock is
// advanced in small steps while real time passes, so the bytes really cross the lines.
#include "DetectionTestFixture.h"

#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"
#include "sim/SimLogger.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

class DetectionPtySlow : public DetectionTest {};

TEST_F(DetectionPtySlow, SearchFindsTheLoggerOnTheSecondPortAndStoresIt)
{
    CPtyPair silent;
    CPtyPair busy;
    silent.RegisterAsPort(211);
    busy.RegisterAsPort(212);
    CPtyDeviceRunner runner(busy, std::make_shared<CSimLogger>(10.0));
    SetSerialDevices(nullptr);  // the termios device, not the in-process simulation

    // The two ports alone, in list order; no other port of the machine is touched.
    CEngineInternals::SetCandidatePorts(*Engine, {211, 212});
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::SmallLoggerProbe);  // as a port arrival sets it
    Engine->StartDetection(View.get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Engine->DetectionActive() && std::chrono::steady_clock::now() < deadline) {
        Clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(Engine->DetectionActive()) << Engine->StatusText();
    EXPECT_EQ(Settings->ComPort, 212);
    EXPECT_EQ(Engine->CurrentPort(), 212);
    EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
    CEngineInternals::Port(*Engine).SetOpen(FALSE);
}

}  // namespace
