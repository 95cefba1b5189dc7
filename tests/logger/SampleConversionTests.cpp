// Sample value conversion: raw to value per sensor type in the 8-bit and 10-bit forms,
// calibration, which form applies, values back to raw words (nearest representable
// value, clamping), the built-in tables, the small logger's breakpoint tables and the
// list of selectable sensor types.
#include "logger/SampleConversion.h"

#include "logger/StatusTestFixture.h"

#include <gtest/gtest.h>

#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The tests set up a logger, a receiver and a calibration in the fixture's state, convert single
// values through the context built from it, and compare them with known results. Raw readings are
// turned into values first, then values into raw words, and the round trip ties the two directions
// together. The tables behind the conversions are checked as data, because the converters index
// and interpolate them without a search for errors in them. EightBit and TenBit choose the form
// and have to be called before a conversion; the rest of the state stays as the test has set it.
class SampleConversionTest : public StatusFixture {
protected:
    // The 8-bit form: a short-format logger below firmware 10.
    void EightBit(double firmware = 7.0)
    {
        // With no receiver in the way, the logger's own format flag chooses the form; the firmware
        // matters for the way back to raw words.
        Logger.ShortFormat = 1;
        Logger.FirmwareVersion = firmware;
        ReceiverFound = 0;
    }
    // Clears the receiver too, since with one present the cradle would choose the form and the
    // logger's flag would not count.
    void TenBit(double firmware = 10.0)
    {
        Logger.ShortFormat = 0;
        Logger.FirmwareVersion = firmware;
        ReceiverFound = 0;
    }
    // Takes an int so that tables can hold readings outside the valid range, such as -5 or 999;
    // the cast hands them on as the signed short the converter expects.
    float Value(BYTE type, int raw, int flag = RAW_READING)
    {
        return ConvertRawToValue(Ctx(), type, static_cast<short>(raw), flag);
    }
    WORD Raw(BYTE type, double value) { return ConvertValueToRaw(Ctx(), type, value); }
};

// Flag is -1 except in some rows of type 5, where 0 or 1 changes the meaning of the raw byte: raw
// 5 gives 0 with flag 0, raw 7 gives 1 with flag 1, and 0 or 255 respectively gives -1.
struct RawCase {
    BYTE Type;
    int Raw;
    int Flag;
    double Want;
};

// ---------------------------------------------------------------- raw -> value

TEST_F(SampleConversionTest, EightBitForm)
{
    EightBit();
    // The rows hold the ends and the breaks of each type. Type 2 counts in halves, 197 / 2 = 98.5,
    // but 198 already reads as 100. Type 6 counts in tenths and stops at 20, so raw 250 gives 20
    // and not 25. Type 9 runs from raw 40 to 160 and holds its end values outside: 100 lies
    // halfway and gives 7, while 20 gives 0 and 200 gives 14. Types without a conversion give 0.
    const RawCase cases[] = {
        {2, 197, -1, 98.5},  {2, 198, -1, 100.0}, {2, 0, -1, 0.0},     {1, 0, -1, 50.0},     {1, 10, -1, 50.0},
        {1, 16, -1, 45.5},   {1, 64, -1, 23.33},  {1, 128, -1, 4.5},   {1, 240, -1, -29.5},  {1, 255, -1, -30.0},
        {4, 0, -1, -50.0},   {4, 48, -1, 0.0},    {4, 160, -1, 50.0},  {4, 255, -1, 100.0},  {6, 100, -1, 10.0},
        {6, 250, -1, 20.0},  {7, 100, -1, 5.0},   {7, 255, -1, 10.0},  {8, 0, -1, 0.0},      {8, 10, -1, 225.0},
        {8, 255, -1, 5000.0}, {9, 40, -1, 0.0},   {9, 100, -1, 7.0},   {9, 160, -1, 14.0},   {9, 20, -1, 0.0},
        {9, 200, -1, 14.0},  {5, 130, -1, 0.0},   {5, 131, -1, 1.0},   {5, 0, 0, -1.0},      {5, 5, 0, 0.0},
        {5, 255, 1, -1.0},   {5, 7, 1, 1.0},      {10, 0, -1, -10.0},  {10, 255, -1, 10.0},  {11, 0, -1, -100.0},
        {11, 255, -1, 120.0}, {3, 50, -1, 0.0},   {12, 100, -1, 0.0},  {199, 10, -1, 0.0},   {15, 10, -1, 0.0},
        // Table look-ups keep their index inside the table.
        {1, 300, -1, -30.0}, {1, -5, -1, 50.0},   {4, 999, -1, 100.0},
    };
    for (const RawCase& c : cases)
        EXPECT_NEAR(Value(c.Type, c.Raw, c.Flag), c.Want, 1e-5) << "type " << int(c.Type) << " raw " << c.Raw;
}

TEST_F(SampleConversionTest, EightBitLinearTemperatureScale)
{
    EightBit();
    Logger.LinearTemperatureScale = 1;
    // Three raw steps make one whole degree and each left over takes 0.33: raw 5 is 50 - 1 - 0.66
    // = 48.34. The scale ends at raw 240, 50 - 80 = -30, and higher readings stay there.
    const RawCase cases[] = {
        {1, 0, -1, 50.0}, {1, 3, -1, 49.0}, {1, 4, -1, 48.67}, {1, 5, -1, 48.34}, {1, 240, -1, -30.0}, {1, 250, -1, -30.0},
    };
    for (const RawCase& c : cases)
        EXPECT_NEAR(Value(c.Type, c.Raw), c.Want, 1e-5) << "raw " << c.Raw;
}

TEST_F(SampleConversionTest, EightBitPt100AroundZero)
{
    EightBit();
    // Front ends at 100 ohm (0 degrees C): about raw 95 for type 10, 97.8 for type 11.
    EXPECT_NEAR(Value(10, 95), 0.0, 0.05);
    // Raw 98 is the first whole code above the zero point, so it reads a little over 0 degrees.
    EXPECT_NEAR(Value(11, 98), 0.37, 0.02);
    // The value must rise with the raw code, or the way back could not find a nearest code.
    EXPECT_LT(Value(10, 90), Value(10, 95));
    EXPECT_LT(Value(11, 98), Value(11, 100));
}

TEST_F(SampleConversionTest, TenBitForm)
{
    TenBit();
    // Type 199 takes its scale and offset from the logger: raw 100 gives 100 x 0.5 - 10 = 40.
    Logger.ExternalSensor.Scale = 0.5;
    Logger.ExternalSensor.Offset = -10.0;
    // User sensors are types from 200 upwards by slot, so slot 2 is type 202: 50 x 0.1 + 3 = 8.
    // Slot 4 is left empty, and type 204 gives 0.
    AddUserSensor(2, "Level", 1.0, 3.0, 0.1);
    // The temperature rows sit on both sides of each change of step. Type 1 moves by 0.2 up to raw
    // 100, by 0.1 up to 800 and by 0.2 again above: 100 is -20, 101 is -19.9, 800 is 50 and 801 is
    // 50.2. Type 4 changes in the same way at raw 250 and 650.
    const RawCase cases[] = {
        {1, 0, -1, -40.0},    {1, 100, -1, -20.0},   {1, 101, -1, -19.9},  {1, 800, -1, 50.0},    {1, 801, -1, 50.2},
        {1, 950, -1, 80.0},   {2, 555, -1, 55.5},    {2, -5, -1, 0.0},     {4, 0, -1, -50.0},     {4, 250, -1, 0.0},
        {4, 251, -1, 0.1},    {4, 650, -1, 40.0},    {4, 651, -1, 40.2},   {5, 131, -1, 1.0},     {5, 0, 0, -1.0},
        {6, 100, -1, 2.281},  {6, 1023, -1, 20.0},   {7, 500, -1, 5.76},   {8, 100, -1, 575.0},   {8, 0, -1, 0.0},
        {9, 300, -1, 2.91},   {9, 0, -1, 1.0},       {10, 0, -1, -10.0},   {11, 600, -1, 99.78},  {12, 500, -1, 11.21},
        {13, 0, -1, -5.0},    {13, -10, -1, -5.0},   {13, 1000, -1, 5.0},  {14, 500, -1, 3.345},  {199, 100, -1, 40.0},
        {202, 50, -1, 8.0},   {204, 50, -1, 0.0},    {3, 50, -1, 0.0},     {15, 50, -1, 0.0},
    };
    for (const RawCase& c : cases)
        EXPECT_NEAR(Value(c.Type, c.Raw, c.Flag), c.Want, 1e-4) << "type " << int(c.Type) << " raw " << c.Raw;
}

TEST_F(SampleConversionTest, CalibrationGainAndOffset)
{
    // Gains and offsets are indexed by sensor type, and they stay in place for both forms below,
    // so the difference in the results comes from the form alone.
    Calibration.Gains[1] = 2.0f;
    Calibration.Offsets[1] = 1.0f;
    Calibration.Gains[4] = 0.5f;
    Calibration.Offsets[4] = -1.0f;
    Calibration.Gains[9] = 2.0f;
    Calibration.Offsets[9] = 1.0f;
    Calibration.Gains[11] = 0.5f;
    Calibration.Offsets[11] = 2.0f;

    EightBit();
    EXPECT_FLOAT_EQ(Value(1, 128), 10.0f);   // 2 x 4.5 + 1
    EXPECT_FLOAT_EQ(Value(4, 160), 24.0f);   // 0.5 x 50 - 1
    // The uncalibrated value is 7, so 2 x 7 + 1 = 15.
    EXPECT_FLOAT_EQ(Value(9, 100), 15.0f);
    Logger.LinearTemperatureScale = 1;
    EXPECT_FLOAT_EQ(Value(1, 30), 31.0f);    // 50 - 10 x 2 + 1

    TenBit();
    EXPECT_FLOAT_EQ(Value(1, 100), -20.0f);  // the 10-bit temperatures carry no calibration
    EXPECT_FLOAT_EQ(Value(4, 251), 0.1f);
    // Type 11 does carry its calibration in the 10-bit form, unlike the two temperature types
    // above.
    EXPECT_NEAR(Value(11, 600), 99.78 * 0.5 + 2.0, 1e-4);
}

TEST_F(SampleConversionTest, WhichFormApplies)
{
    struct Case {
        BYTE ShortFormat;
        BYTE Receiver;
        BYTE TenBit;
        bool EightBitWanted;
    };
    // Without a receiver only ShortFormat counts and the cradle's flag is ignored; with one, only
    // TenBitSamples counts and the logger's format is ignored.
    const Case cases[] = {
        {1, 0, 0, true}, {1, 0, 1, true}, {0, 0, 0, false}, {0, 0, 1, false},
        {0, 1, 0, true}, {1, 1, 0, true}, {1, 1, 1, false}, {0, 1, 1, false},
    };
    for (const Case& c : cases) {
        Logger.ShortFormat = c.ShortFormat;
        ReceiverFound = c.Receiver;
        Cradle.TenBitSamples = c.TenBit;
        // Raw 200 of type 2 tells the forms apart: 100 in halves, 20 in tenths.
        EXPECT_FLOAT_EQ(Value(2, 200), c.EightBitWanted ? 100.0f : 20.0f)
            << int(c.ShortFormat) << int(c.Receiver) << int(c.TenBit);
    }
    // Through the receiver, the cradle says whether 8-bit temperatures are linear.
    ReceiverFound = 1;
    Cradle.TenBitSamples = 0;
    Cradle.CradleLinearTemperatureScale = 1;
    EXPECT_FLOAT_EQ(Value(1, 30), 40.0f);
    // Without the receiver the cradle's linear flag, still set, must have no effect: raw 128 gives
    // the table's 4.5, where the linear scale would give more than 7.
    ReceiverFound = 0;
    Logger.ShortFormat = 1;
    EXPECT_FLOAT_EQ(Value(1, 128), 4.5f);
}

TEST_F(SampleConversionTest, NeverInfiniteOrNotANumber)
{
    TenBit();
    // An infinite scale and, for type 201, an offset that is not a number would spread through the
    // whole calculation; the converter must answer 0 in both cases.
    Logger.ExternalSensor.Scale = std::numeric_limits<double>::infinity();
    AddUserSensor(1, "Broken", 1.0, std::numeric_limits<double>::quiet_NaN(), 1.0);
    EXPECT_EQ(Value(199, 10), 0.0f);
    EXPECT_EQ(Value(201, 10), 0.0f);
    Logger.ExternalSensor.Scale = 0.0;   // unprogrammed: a value of 0 gives raw 0
    EXPECT_EQ(Raw(199, 5.0), 0);
    // The way back divides by the gain, so a gain of 0 needs an answer of its own.
    Settings->SensorTypes[6].Gain = 0.0;
    EXPECT_EQ(Raw(6, 10.0), 0);
    // With a calibration gain of 0 every value looks the same, so two different values must give
    // the same raw word.
    Calibration.Gains[12] = 0.0f;
    EXPECT_EQ(Raw(12, 10.0), Raw(12, 0.0));
}

// ---------------------------------------------------------------- value -> raw

struct ValueCase {
    BYTE Type;
    double Value;
    WORD Want;
};

TEST_F(SampleConversionTest, RawWordsFromFirmware10)
{
    TenBit();
    Logger.ExternalSensor.Offset = 0.0;
    Logger.ExternalSensor.Scale = 0.5;
    AddUserSensor(2, "Level", 1.0, 3.0, 0.1);
    // Each value goes to the nearest code: 55.56 of type 2 gives 556, and 50.1 of type 1, halfway
    // between 50.0 and 50.2, gives the lower code 800. Values outside the range give an end code:
    // 999999 of type 1 gives 950, the code of 80 degrees. For type 202 the offset comes off first,
    // (8 - 3) / 0.1 = 50, and a value of 1 would be negative and gives 0. A slot without a sensor,
    // and a type that has no conversion, give 0.
    const ValueCase cases[] = {
        {1, -19.9, 101}, {1, 50.1, 800},  {1, 50.15, 801}, {1, 0.0, 300},     {1, 999999, 950}, {1, -999999, 0},
        {4, 0.1, 251},   {4, 110, 1000},  {4, -50, 0},     {4, 999999, 1000}, {2, 55.56, 556},  {2, 99.95, 1000},
        {2, -3, 0},      {6, 10, 438},    {7, 5, 434},     {8, 575, 100},     {9, 2.91, 300},   {12, 11.21, 500},
        {13, -5, 0},     {13, 999999, 882}, {14, 6, 897},  {5, 0, 0},         {5, 1, 255},      {199, 1.25, 3},  
        {199, -1, 0},    {199, 500, 883},  {202, 8, 50},    {202, 1, 0},       {204, 8, 0},      {3, 1, 0},
        {15, 20, 0},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(Raw(c.Type, c.Value), c.Want) << "type " << int(c.Type) << " value " << c.Value;
}

TEST_F(SampleConversionTest, RawWordsBelowFirmware10)
{
    EightBit(7.2);
    // The codes follow the 8-bit readings: 99 of type 2 gives 200, because no code reads as 99.
    // For type 1, 50 stands in the table at raw 0 to 10 and the lowest code is taken. Values above
    // a type's range stop at its last useful code, as 25 does at 200 for type 6.
    const ValueCase cases[] = {
        {2, 98.5, 197}, {2, 99, 200},   {2, -1, 0},    {6, 20, 200},  {6, 25, 200},  {6, -5, 0},
        {7, 5, 100},    {8, 225, 10},   {9, 7, 100},   {9, 99, 160},  {5, 0, 0},     {1, 4.5, 128},
        {1, 60, 0},     {1, 50, 0},     {4, 0, 48},    {4, -60, 0},   {4, 50, 160},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(Raw(c.Type, c.Value), c.Want) << "type " << int(c.Type) << " value " << c.Value;

    // The PT100 types are clamped to their range: the reset levels give the end codes, the
    // nearest codes to the range ends.
    const ValueCase pt100[] = {
        {10, 999999, 137}, {10, 10, 137}, {10, -10, 52}, {10, -999999, 52},
        {11, 999999, 148}, {11, 120, 148}, {11, -100, 55}, {11, -999999, 55},
    };
    for (const ValueCase& c : pt100)
        EXPECT_EQ(Raw(c.Type, c.Value), c.Want) << "type " << int(c.Type) << " value " << c.Value;
    // Reads the end codes back into values, so that a change in the clamping that moves a code by
    // one shows up in degrees as well.
    struct ReadBack {
        BYTE Type;
        int Raw;
        float Want;
    };
    // Code 52 lies just below -10 and reads as the range end; the others just inside it.
    const ReadBack ends[] = {{10, 137, 9.9073057f}, {10, 52, -10.0f}, {11, 148, 119.77809f}, {11, 55, -99.047562f}};
    for (const ReadBack& c : ends)
        EXPECT_FLOAT_EQ(Value(c.Type, c.Raw), c.Want) << "type " << int(c.Type) << " raw " << c.Raw;
}

TEST_F(SampleConversionTest, TemperatureRawWordMovesTheValue)
{
    EightBit(7.2);
    double v = 23.0;
    // The value is passed by reference and is replaced by the temperature that the raw word really
    // stands for, so a caller sees what the logger will use.
    const WORD raw = TemperatureToRaw(Ctx(), v, 1);
    EXPECT_EQ(v, InternalTemperatureTable()[raw]);
    // Neither neighbour in the table may be closer to 23 than the entry chosen. Both exist, since
    // 23 lies well inside the table.
    EXPECT_LE(std::fabs(v - 23.0), std::fabs(InternalTemperatureTable()[raw + 1] - 23.0));
    EXPECT_LE(std::fabs(v - 23.0), std::fabs(InternalTemperatureTable()[raw - 1] - 23.0));
    v = 70.0;
    // Beyond the table the value is moved to its end: 70 becomes 50 with raw 0.
    EXPECT_EQ(TemperatureToRaw(Ctx(), v, 1), 0);
    EXPECT_EQ(v, 50.0);
    v = -40.0;
    TemperatureToRaw(Ctx(), v, 1);
    EXPECT_EQ(v, -30.0);
    v = -70.0;
    EXPECT_EQ(TemperatureToRaw(Ctx(), v, 4), 0);
    EXPECT_EQ(v, -50.0);

    // The linear scale leaves the value alone.
    Logger.LinearTemperatureScale = 1;
    const ValueCase linear[] = {{1, 48.67, 4}, {1, 50, 0}, {1, -30, 240}, {1, -999, 240}, {1, 999, 0}};
    for (const ValueCase& c : linear) {
        // Set anew for each row, because the call may change it; on this scale it must not, even
        // where the raw word is clamped, as for -999.
        v = c.Value;
        EXPECT_EQ(TemperatureToRaw(Ctx(), v, 1), c.Want) << c.Value;
        EXPECT_EQ(v, c.Value);
    }

    TenBit();
    v = 95.0;
    // The 10-bit form clamps and writes back too: 95 becomes 80, the reading of raw 950.
    EXPECT_EQ(TemperatureToRaw(Ctx(), v, 1), 950);
    EXPECT_EQ(v, 80.0);
    v = -60.0;
    EXPECT_EQ(TemperatureToRaw(Ctx(), v, 4), 0);
    EXPECT_EQ(v, -50.0);
    // Type 2 is not a temperature, so the function answers 0.
    EXPECT_EQ(TemperatureToRaw(Ctx(), v, 2), 0);
}

TEST_F(SampleConversionTest, NearestRawNeverLeavesTheWord)
{
    TenBit();
    // The last argument is the first guess, and the neighbours on both sides are tried. For -45 a
    // code below 0 would come closer, but the result must not leave the word.
    EXPECT_EQ(NearestRaw(Ctx(), 1, -45.0, 0), 0);
    EXPECT_EQ(NearestRaw(Ctx(), 1, -19.9, 100), 101);
    // From a guess of 101 the search has to step down; 99 (-20.2) and 100 (-20.0) are equally far
    // from -20.1, and 100 is the one taken.
    EXPECT_EQ(NearestRaw(Ctx(), 1, -20.1, 101), 100);
    EXPECT_EQ(NearestRaw(Ctx(), 1, -20.0, 100), 100);
}

// value -> raw -> value gives the representable value nearest to the value.
TEST_F(SampleConversionTest, RoundTripGivesTheNearestRepresentableValue)
{
    // RawCount is the number of codes the form has, 1024 or 256, all of which are tried in the
    // search for the best one.
    struct Range {
        BYTE Type;
        double Low;
        double High;
        int RawCount;
    };
    auto check = [&](const Range& r) {
        // 98 values evenly spread over the range, both ends included, so most fall between two
        // codes.
        for (int step = 0; step <= 97; ++step) {
            const double v = r.Low + (r.High - r.Low) * step / 97.0;
            const double got = Value(r.Type, Raw(r.Type, v));
            double best = std::numeric_limits<double>::infinity();
            // Finds the smallest possible error by trying every code, without relying on the
            // conversion under test to choose it.
            for (int raw = 0; raw < r.RawCount; ++raw)
                best = std::min(best, std::fabs(Value(r.Type, raw) - v));
            // Compares errors and not codes, because several codes may read as the same value, as
            // at the flat ends of the 8-bit tables.
            EXPECT_LE(std::fabs(got - v), best + 1e-5) << "type " << int(r.Type) << " value " << v;
        }
    };
    TenBit();
    const Range tenBit[] = {
        {1, -40, 80, 1024},  {2, 0, 100, 1024},  {4, -50, 110, 1024},    {6, 0, 20, 1024},   {7, 0, 10, 1024},
        {8, 0, 5000, 1024},  {9, 1, 14, 1024},   {10, -10, 10, 1024},    {11, -100, 120, 1024}, {12, 0, 20, 1024},
        {13, -5, 5, 1024},   {14, 0, 6, 1024},
    };
    for (const Range& r : tenBit)
        check(r);
    EightBit();
    // In the 8-bit form only the two table-driven temperatures are compared with every code.
    check({1, -30, 50, 256});
    check({4, -50, 100, 256});
}

// ---------------------------------------------------------------- tables

TEST_F(SampleConversionTest, EightBitTemperatureTablesPassThroughTheirRows)
{
    const auto internal = InternalTemperatureTable();
    // The table is flat at both ends, so these raw codes cannot be told apart by value.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(internal[i], 50.0f) << i;
    const std::pair<int, float> internalRows[] = {
        {16, 45.5f}, {32, 36.5f}, {64, 23.33f}, {128, 4.5f}, {144, 0.33f}, {192, -12.33f}, {240, -29.5f}};
    for (auto [i, want] : internalRows)
        EXPECT_EQ(internal[i], want) << i;
    for (int i = 241; i < 256; ++i)
        EXPECT_EQ(internal[i], -30.0f) << i;
    // The internal temperature falls as the raw code rises. Equal neighbours are allowed because
    // of the flat ends.
    for (int i = 0; i < 255; ++i)
        EXPECT_GE(internal[i], internal[i + 1]) << i;

    const auto external = ExternalTemperatureTable();
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(external[i], -50.0f) << i;
    const std::pair<int, float> externalRows[] = {{8, -34.0f}, {48, 0.0f}, {96, 21.0f}, {160, 50.0f}, {200, 84.0f}};
    for (auto [i, want] : externalRows)
        EXPECT_EQ(external[i], want) << i;
    for (int i = 208; i < 256; ++i)
        EXPECT_EQ(external[i], 100.0f) << i;
    // The external table runs the other way: its temperature rises with the raw code.
    for (int i = 0; i < 255; ++i)
        EXPECT_LE(external[i], external[i + 1]) << i;
}

TEST_F(SampleConversionTest, BrisolaneTablesPassThroughTheirRows)
{
    // Only the ends of each table are compared value by value; the checks on order and step size
    // cover the entries between.
    struct Rows {
        const char* Name;
        BrisolaneBreakpointTable Table;
        std::size_t Size;
        std::vector<WORD> First;
        std::vector<WORD> Last;
    };
    const std::vector<Rows> tables = {
        {"old", BrisolaneOldTable(), 121, {50, 53, 55, 58, 61}, {870, 874, 878}},
        {"first", BrisolaneFirstTable(), 126, {1945, 2052, 2164}, {34806, 34929}},
        {"second", BrisolaneSecondTable(), 126, {997, 1053, 1112}, {30805, 30999}},
    };
    for (const Rows& r : tables) {
        ASSERT_EQ(r.Table.size(), r.Size) << r.Name;
        for (std::size_t i = 0; i < r.First.size(); ++i)
            EXPECT_EQ(r.Table[i], r.First[i]) << r.Name << " " << i;
        for (std::size_t i = 0; i < r.Last.size(); ++i)
            EXPECT_EQ(r.Table[r.Size - r.Last.size() + i], r.Last[i]) << r.Name << " " << i;
        // Strictly rising, since interpolation looks up the distance between two breakpoints and a
        // step of 0 has no usable reciprocal.
        for (std::size_t i = 0; i + 1 < r.Size; ++i)
            EXPECT_LT(r.Table[i], r.Table[i + 1]) << r.Name << " " << i;
    }
    // Steps stay inside the reciprocal tables.
    const auto old = BrisolaneOldTable();
    // The reciprocal table has 16 entries, 0 to 15, so a step of 16 would index past its end.
    for (std::size_t i = 0; i + 1 < old.size(); ++i)
        EXPECT_LT(old[i + 1] - old[i], 16) << i;
    // The slope table has entries up to 423, but those above 420 are 0: a larger step would lose
    // the part between two breakpoints.
    for (const auto table : {BrisolaneFirstTable(), BrisolaneSecondTable()})
        for (std::size_t i = 0; i + 1 < table.size(); ++i)
            EXPECT_LE(table[i + 1] - table[i], 420) << i;

    // Each entry is 1000 divided by its index and rounded, 1000 / 7 = 143, so interpolation can
    // multiply instead of dividing. Entry 0 is a plain 0.
    const std::vector<WORD> oldReciprocal = {0, 1000, 500, 333, 250, 200, 167, 143, 125, 111, 100, 91, 83, 77, 71, 67};
    const auto r = BrisolaneOldReciprocalTable();
    EXPECT_EQ(std::vector<WORD>(r.begin(), r.end()), oldReciprocal);
    const auto s = BrisolaneSlopeTable();
    ASSERT_EQ(s.size(), 424u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 10000);
    // The same idea with 10000: 10000 / 3 = 3333 and 10000 / 7 = 1429, rounded.
    EXPECT_EQ(s[2], 5000);
    EXPECT_EQ(s[3], 3333);
    EXPECT_EQ(s[7], 1429);
    EXPECT_EQ(s[420], 24);
    // The entries are unsigned, so a sum of 0 means that all three are 0.
    EXPECT_EQ(s[421] + s[422] + s[423], 0);
}

TEST_F(SampleConversionTest, BrisolaneTemperatures)
{
    Logger.FirmwareVersion = 2.01;
    // From firmware 2.0 on the table in use comes from the context, so the test has to choose one.
    BrisolaneTable = BrisolaneSecondTable();
    const auto t = BrisolaneSecondTable();
    // Builds the context anew on each call, so later changes to the firmware and the offset take
    // effect.
    auto value = [&](WORD raw) { return ConvertBrisolaneRaw(Ctx(), 15, raw); };

    // Below the first breakpoint there is nothing to interpolate, and the lowest temperature is
    // given.
    EXPECT_FLOAT_EQ(value(t[0] - 1), -40.0f);
    EXPECT_FLOAT_EQ(value(0), -40.0f);
    // Breakpoint k stands for k - 40 degrees, so entry 40 is 0 and entry 100 is 60.
    for (int k : {1, 10, 39, 40, 41, 100, 124})
        EXPECT_NEAR(value(t[k]), k - 40, 1e-6) << k;
    // Halfway between entries 60 and 61, 20 and 21 degrees, the result is 20.5. The tolerance
    // allows for the rounded slope and the halved sum.
    EXPECT_NEAR(value(static_cast<WORD>((t[60] + t[61]) / 2)), 20.5, 0.01);
    EXPECT_NEAR(value(static_cast<WORD>((t[20] + t[21]) / 2)), -19.5, 0.01);
    EXPECT_GT(value(static_cast<WORD>(t[30] + 1)), -10.0f);
    // At or above the last breakpoint: the table's top temperature, never a reserved value.
    EXPECT_FLOAT_EQ(value(t[125]), 85.0f);
    EXPECT_FLOAT_EQ(value(65535), 85.0f);
    // The logger's offset is added to every temperature, and only type 15 is converted.
    Logger.TemperatureOffset = 0.5;
    EXPECT_NEAR(value(t[50]), 10.5, 1e-6);
    EXPECT_FLOAT_EQ(value(0), -39.5f);
    // Another type gives a reading of 0, to which the offset of 0.5 is still added.
    EXPECT_FLOAT_EQ(ConvertBrisolaneRaw(Ctx(), 1, t[50]), 0.5f);

    // Below firmware 2.0: the old table and its reciprocals.
    Logger.TemperatureOffset = 0.0;
    // BrisolaneTable still holds the second table; the older firmware must make the converter use
    // the old one regardless.
    Logger.FirmwareVersion = 1.5;
    const auto old = BrisolaneOldTable();
    EXPECT_FLOAT_EQ(value(old[0] - 1), -40.0f);
    // The tolerance is wider than for the newer tables, because the old reciprocals are rounded to
    // three digits.
    for (int k : {1, 20, 40, 41, 80, 119})
        EXPECT_NEAR(value(old[k]), k - 40, 0.01) << k;
    // The old table has 121 entries, so its top is 120 - 40 = 80 degrees, not 85.
    EXPECT_FLOAT_EQ(value(old[120]), 80.0f);
    EXPECT_FLOAT_EQ(value(9999), 80.0f);
    // Monotone across the whole range.
    float previous = value(0);
    for (int raw = 1; raw < 1000; ++raw) {
        const float v = value(static_cast<WORD>(raw));
        // The small allowance covers rounding just below a breakpoint. The range runs past both
        // ends of the table, 50 to 878, so the flat parts are checked too.
        EXPECT_GE(v + 1e-3f, previous) << raw;
        previous = v;
    }
}

// ---------------------------------------------------------------- sensor-type list

TEST_F(SampleConversionTest, SensorTypeListBelowFirmware10)
{
    Logger.FirmwareVersion = 7.2;
    // Slots 0 and 3 give the ids 200 and 203; the empty slots between them must add no entry.
    AddUserSensor(0, "alpha", 1.0, 0.0);
    AddUserSensor(3, "Zeta", 1.0, 0.0);
    SensorTypeList list;
    BuildSensorTypeList(Ctx(), list);
    // Twelve built-in types, 0 to 11, and the two user sensors.
    ASSERT_EQ(list.SensorTypeCount, 14);
    ASSERT_EQ(list.SensorTypeIds.size(), 14u);
    // "Empty" always stands first, outside the alphabetical order, which is why the comparison of
    // names below starts at the second pair.
    EXPECT_EQ(list.SensorTypeIds[0], 0);
    EXPECT_EQ(list.SensorTypeNames[0], "Empty");
    EXPECT_EQ(list.SensorTypeIds[1], 200);
    EXPECT_EQ(list.SensorTypeNames[1], "alpha");
    EXPECT_EQ(list.SensorTypeIds.back(), 203);
    for (std::size_t i = 2; i < list.SensorTypeNames.size(); ++i) {
        std::string a = list.SensorTypeNames[i - 1], b = list.SensorTypeNames[i];
        // The parameter is unsigned because std::tolower is undefined for negative values, which a
        // plain char can have for letters outside ASCII.
        auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
        std::transform(a.begin(), a.end(), a.begin(), lower);
        std::transform(b.begin(), b.end(), b.begin(), lower);
        EXPECT_LE(a, b) << i;
    }
    // Sorts a copy: the ids belong to the names by position, and sorting the list itself would
    // break the pairs.
    std::vector<BYTE> ids = list.SensorTypeIds;
    std::sort(ids.begin(), ids.end());
    const std::vector<BYTE> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 200, 203};
    EXPECT_EQ(ids, want);
    for (std::size_t i = 0; i < list.SensorTypeIds.size(); ++i) {
        // Ids below 16 index the settings' table of built-in types; the user sensors have their
        // names elsewhere.
        if (list.SensorTypeIds[i] < 16) {
            EXPECT_EQ(list.SensorTypeNames[i], Settings->SensorTypes[list.SensorTypeIds[i]].Description);
        }
    }
    EXPECT_NE(std::find(list.SensorTypeNames.begin(), list.SensorTypeNames.end(), "Ext. Temperature -50 - 100\u00B0C"),
              list.SensorTypeNames.end());
}

TEST_F(SampleConversionTest, SensorTypeListFromFirmware10)
{
    Logger.FirmwareVersion = 10.0;
    // Two names that differ only in case, to test how ties are ordered.
    AddUserSensor(1, "Probe", 1.0, 0.0, 0.25);
    AddUserSensor(5, "probe", 1.0, 0.0, 0.5);
    Sensors->Sensors[1].Unit = "bar";
    Sensors->Sensors[1].BaseType = 6;
    // Builds the list afresh each time, since the result depends on the external definition that
    // the test changes between calls.
    auto build = [&] {
        SensorTypeList list;
        BuildSensorTypeList(Ctx(), list);
        return list;
    };
    auto has199 = [](const SensorTypeList& l) {
        return std::find(l.SensorTypeIds.begin(), l.SensorTypeIds.end(), 199) != l.SensorTypeIds.end();
    };

    // An unprogrammed definition adds nothing: 15 built-in types and the two sensors.
    Logger.ExternalSensor.Name = Cp1252ToUtf8(std::string(21, '\xFF'));
    SensorTypeList list = build();
    EXPECT_EQ(list.SensorTypeCount, 17);
    EXPECT_FALSE(has199(list));
    // Building the list also writes the matched type to the logger; 199 means that the definition
    // was not found among the other types.
    EXPECT_EQ(Logger.MatchedExternalType, 199);
    EXPECT_NE(std::find(list.SensorTypeNames.begin(), list.SensorTypeNames.end(), "Ext. Temperature -50 - 110\u00B0C"),
              list.SensorTypeNames.end());
    // Equal names (case aside) keep their order.
    const auto first = std::find(list.SensorTypeIds.begin(), list.SensorTypeIds.end(), 201);
    const auto second = std::find(list.SensorTypeIds.begin(), list.SensorTypeIds.end(), 205);
    ASSERT_NE(first, list.SensorTypeIds.end());
    EXPECT_EQ(second, first + 1);

    // A definition of its own: one entry more, named by the logger.
    Logger.ExternalSensor.Name = "Tank";
    list = build();
    // The definition's own entry comes on top of the 17 from before.
    EXPECT_EQ(list.SensorTypeCount, 18);
    ASSERT_TRUE(has199(list));
    // The position is valid only because the entry was found above; names and ids share the same
    // index.
    const std::size_t at = std::find(list.SensorTypeIds.begin(), list.SensorTypeIds.end(), 199) - list.SensorTypeIds.begin();
    EXPECT_EQ(list.SensorTypeNames[at], "Tank");

    // The definition is a user sensor: by its numbers, or by its texts and base type.
    Logger.ExternalSensor.Name = "Probe";
    Logger.ExternalSensor.Unit = "bar";
    // The sensor's factor is 0.25, so this match shows that the sign of the scale is ignored.
    Logger.ExternalSensor.Scale = -0.25;
    EXPECT_FALSE(has199(build()));
    // Now the numbers differ, and the texts and base type do not agree yet, so the definition is
    // listed on its own again.
    Logger.ExternalSensor.Scale = 0.3;
    EXPECT_TRUE(has199(build()));
    // Text and base type now agree on both sides, which is enough although the scale is still 0.3.
    Logger.ExternalSensor.OpenText = Sensors->Sensors[1].OpenText = "Off";
    Logger.ExternalSensor.BaseType = Sensors->Sensors[1].BaseType = 5;
    EXPECT_FALSE(has199(build()));

    // A definition equal to a built-in type adds nothing either.
    Logger.ExternalSensor = ExternalSensorInfo();
    // The definition was reset first, so that nothing from the earlier cases can take part in this
    // match.
    Logger.ExternalSensor.Name = "Light";
    Logger.ExternalSensor.Unit = "lx";
    Logger.ExternalSensor.Scale = 6.0;
    EXPECT_FALSE(has199(build()));
    // The logger now carries the built-in type's id in place of 199.
    EXPECT_EQ(Logger.MatchedExternalType, 8);
}

}  // namespace
