// Converting a million raw samples in each form: 8-bit (table and linear temperatures,
// humidity), 10-bit (temperature, external analog through the sensor-type table) and the
// small logger's breakpoint tables. Reports the time per sample.
#include "BenchStatusRecords.h"
#include "logger/SampleConversion.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Each case sets up one logger and its context before timing starts, then runs a repeating ramp of
// raw values through a conversion and adds up the results. Convert serves the five cases that go
// through ConvertRawToValue, and Brisolane has its own loop for ConvertBrisolaneRaw.
constexpr int SAMPLES = 1000000;

using Engine = BenchStatusRecords;

void Convert(benchmark::State& state, bool shortFormat, BYTE type, int rawRange, bool linear)
{
    Engine e;
    // The logger's fields are set before Ctx() is called, so the context cannot start from the
    // default ones.
    e.Logger.ShortFormat = shortFormat ? 1 : 0;
    e.Logger.LinearTemperatureScale = linear ? 1 : 0;
    const StatusContext ctx = e.Ctx();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < SAMPLES; ++i)
            sum += ConvertRawToValue(ctx, type, static_cast<short>(i % rawRange), RAW_READING);
        // Without a use of the sum the compiler could drop the conversions altogether.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

// The range 256 gives raw values 0 to 255, so sample 256 starts again at 0; the 10-bit cases run 0
// to 1023.
void EightBitTable(benchmark::State& s) { Convert(s, true, 1, 256, false); }
void EightBitLinear(benchmark::State& s) { Convert(s, true, 1, 256, true); }
void EightBitHumidity(benchmark::State& s) { Convert(s, true, 2, 256, false); }
void TenBitTemperature(benchmark::State& s) { Convert(s, false, 1, 1024, false); }
void TenBitVoltage(benchmark::State& s) { Convert(s, false, 7, 1024, false); }

void Brisolane(benchmark::State& state)
{
    Engine e;
    e.Logger.FirmwareVersion = 2.01;
    const StatusContext ctx = e.Ctx();
    for (auto _ : state) {
        float sum = 0.0f;
        // Raw values run from 997 to 30996 and then repeat, which fits a WORD.
        for (int i = 0; i < SAMPLES; ++i)
            sum += ConvertBrisolaneRaw(ctx, 15, static_cast<WORD>(997 + (i % 30000)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

}  // namespace

BENCHMARK(EightBitTable)->Unit(benchmark::kMillisecond);
BENCHMARK(EightBitLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(EightBitHumidity)->Unit(benchmark::kMillisecond);
BENCHMARK(TenBitTemperature)->Unit(benchmark::kMillisecond);
BENCHMARK(TenBitVoltage)->Unit(benchmark::kMillisecond);
BENCHMARK(Brisolane)->Unit(benchmark::kMillisecond);
