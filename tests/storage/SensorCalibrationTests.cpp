/*
 * Tests the store that keeps calibration ranges per sensor type and gain and offset records per
 * logger in one binary file. Constructing a store loads the file, or writes one with defaults if
 * there is none, so tests lay down bytes first and then construct. Asking for an unknown logger,
 * or setting one, appends a record and saves at once, while changes to known records and type rows
 * stay in memory until the next save. Loading also accepts older layouts and damaged files,
 * keeping the parts that were complete. Problems met while reading appear in Traces, which the
 * tests compare or expect to be empty.
 */
#include "storage/SensorCalibration.h"

#include "platform/Archive.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* CAL_FILE = "Calibration.inf";
// The header is a length byte and 21 characters, and the record count of an empty store takes two
// bytes: 22 + 4 + 240 + 2 = 268.
constexpr std::size_t FRESH_SIZE = 268;   // header 22, row count 4, 15 rows of 16, count 2
constexpr std::size_t ROWS_AT = 26;
// The rows end here: 26 + 15 * 16 = 266. The first logger record follows the two count bytes, at
// 268.
constexpr std::size_t COUNT_AT = 266;

struct DefaultRange {
    float Low;
    float High;
};
// Indexed by sensor type. There are 16 types in memory but 15 rows in a saved file, so type 15 has
// its values from here after a load.
const DefaultRange DEFAULTS[16] = {
    {0, 0},    {-30, 50}, {0, 100},  {0, 1},      {-50, 100}, {0, 1},  {0, 20}, {0, 10},
    {0, 5000}, {0, 14},   {-10, 10}, {-100, 120}, {0, 20},    {-5, 5}, {0, 6},  {-40, 80},
};

class SensorCalibrationTest : public CStoreFolderTest {
protected:
    // A file made of the given header, per-type rows and whatever the callback adds.
    void WriteCalibration(const std::string& header, int rowCount, float rowValue,
                          const std::function<void(CArchiveWriter&)>& records)
    {
        // Values differ by type so that a shifted or swapped field shows up: with rowValue 3, type
        // 2 gets gain 5, offset -5, high 300 and low -30. The file order is gain, offset, high,
        // low, while the structure in memory starts with low and high.
        CArchiveWriter ar;
        ar.WriteString(header);
        ar.WriteLong(rowCount);
        for (int t = 0; t < rowCount; ++t) {
            ar.WriteFloat(rowValue + t);          // gain
            ar.WriteFloat(-rowValue - t);         // offset
            ar.WriteFloat(100.0f * (t + 1));      // high
            ar.WriteFloat(-10.0f * (t + 1));      // low
        }
        if (records)
            records(ar);
        WriteFile(CAL_FILE, ar.Bytes());
    }

    static void ExpectDefaultRecord(const CTarsenixSensorsCalibrationInfo& rec, int id)
    {
        // A new record leaves readings unchanged, with gain 1 and offset 0, and its flag 0xFF
        // names no slot.
        EXPECT_EQ(rec.LoggerId, id);
        EXPECT_EQ(rec.Flag, 0xFF);
        for (int t = 0; t < 15; ++t) {
            EXPECT_EQ(rec.Gains[t], 1.0f) << t;
            EXPECT_EQ(rec.Offsets[t], 0.0f) << t;
        }
    }
    static void ExpectDefaultRow(const SensorTypeCalibrationStruct& row, int t)
    {
        EXPECT_EQ(row.Low, DEFAULTS[t].Low) << "type " << t;
        EXPECT_EQ(row.High, DEFAULTS[t].High) << "type " << t;
        EXPECT_EQ(row.Gain, 1.0f) << "type " << t;
        EXPECT_EQ(row.Offset, 0.0f) << "type " << t;
    }
};

}  // namespace

TEST_F(SensorCalibrationTest, FreshStoreWritesItsDefaultsFieldByField)
{
    // No file exists yet, so the constructor fills in the defaults and also writes them.
    CSensorCalibration store;
    EXPECT_EQ(store.FileName, (Home / CAL_FILE).string());
    for (int t = 0; t < 16; ++t)
        ExpectDefaultRow(store.TypeCalibrations[t], t);

    const auto b = FileBytes(CAL_FILE);
    ASSERT_EQ(b.size(), FRESH_SIZE);
    // The byte in front of the header text is its length.
    EXPECT_EQ(b[0], 21);
    EXPECT_EQ(TextAt(b, 1, 21), "SensorCalibration 1.4");
    EXPECT_EQ(DwordAt(b, 22), 15u);
    for (int t = 0; t < 15; ++t) {
        // Each row is four floats, so type 2 starts at 26 + 32 = 58.
        const std::size_t at = ROWS_AT + 16 * t;
        EXPECT_EQ(FloatAt(b, at), 1.0f) << "gain of type " << t;
        EXPECT_EQ(FloatAt(b, at + 4), 0.0f) << "offset of type " << t;
        EXPECT_EQ(FloatAt(b, at + 8), DEFAULTS[t].High) << "high of type " << t;
        EXPECT_EQ(FloatAt(b, at + 12), DEFAULTS[t].Low) << "low of type " << t;
    }
    EXPECT_EQ(WordAt(b, COUNT_AT), 0u);
}

TEST_F(SensorCalibrationTest, UnknownLoggerGetsDefaultRecordAppendedAndSaved)
{
    CSensorCalibration store;
    ExpectDefaultRecord(store.GetLoggerCalibration(123456), 123456);
    ASSERT_EQ(store.Loggers.size(), 1u);

    auto b = FileBytes(CAL_FILE);
    // A record is 128 bytes: a 4-byte id, the flag, three zero bytes, 15 gains and 15 offsets.
    ASSERT_EQ(b.size(), FRESH_SIZE + 128);
    EXPECT_EQ(WordAt(b, COUNT_AT), 1u);
    const std::size_t rec = COUNT_AT + 2;
    EXPECT_EQ(DwordAt(b, rec), 123456u);
    EXPECT_EQ(b[rec + 4], 0xFF);
    EXPECT_EQ(b[rec + 5], 0);
    EXPECT_EQ(b[rec + 6], 0);
    EXPECT_EQ(b[rec + 7], 0);
    for (int t = 0; t < 15; ++t) {
        // The gains stand together from byte 8 and the offsets follow at 8 + 60 = 68; they are not
        // stored in pairs as in the older layouts.
        EXPECT_EQ(FloatAt(b, rec + 8 + 4 * t), 1.0f);
        EXPECT_EQ(FloatAt(b, rec + 68 + 4 * t), 0.0f);
    }

    // Known now: nothing more is appended or written.
    ExpectDefaultRecord(store.GetLoggerCalibration(123456), 123456);
    EXPECT_EQ(store.Loggers.size(), 1u);
    EXPECT_EQ(FileBytes(CAL_FILE).size(), FRESH_SIZE + 128);
}

TEST_F(SensorCalibrationTest, SetLoggerCalibrationSavesOnlyNewRecords)
{
    CSensorCalibration store;
    // Makes logger 7 known and saved, so that the later call replaces a record and does not append
    // one.
    store.GetLoggerCalibration(7);
    const auto before = FileBytes(CAL_FILE);

    CTarsenixSensorsCalibrationInfo rec(7);
    rec.Flag = 3;
    rec.Gains[2] = 1.25f;
    rec.Offsets[14] = -2.5f;
    store.SetLoggerCalibration(7, rec);
    EXPECT_EQ(store.Loggers.size(), 1u);
    EXPECT_EQ(store.GetLoggerCalibration(7).Gains[2], 1.25f);
    EXPECT_EQ(FileBytes(CAL_FILE), before) << "a changed record waits for Save";

    store.Save();
    auto b = FileBytes(CAL_FILE);
    const std::size_t at = COUNT_AT + 2;
    EXPECT_EQ(b[at + 4], 3);
    EXPECT_EQ(FloatAt(b, at + 8 + 4 * 2), 1.25f);
    // Type 14 lies at 68 + 56 = 124, the last float of the 128-byte record.
    EXPECT_EQ(FloatAt(b, at + 68 + 4 * 14), -2.5f);

    // An id not seen before is written at once, without a call to Save.
    CTarsenixSensorsCalibrationInfo other(-9);
    store.SetLoggerCalibration(-9, other);
    b = FileBytes(CAL_FILE);
    ASSERT_EQ(b.size(), FRESH_SIZE + 2 * 128);
    EXPECT_EQ(WordAt(b, COUNT_AT), 2u);
    // The id is stored in 32 bits, so a negative one comes back when those bits are read as
    // signed.
    EXPECT_EQ(static_cast<std::int32_t>(DwordAt(b, at + 128)), -9);
}

TEST_F(SensorCalibrationTest, CurrentFileReadsBackWhole)
{
    {
        CSensorCalibration store;
        // The order is low, high, gain, offset.
        store.TypeCalibrations[4] = {-20.0f, 60.0f, 1.5f, -0.25f};
        CTarsenixSensorsCalibrationInfo rec(42);
        // 14 is the highest slot a flag may name; a larger one would come back as 0xFF.
        rec.Flag = 14;
        for (int t = 0; t < 15; ++t) {
            // Steps of an eighth and a quarter are exact in binary, so the values can be compared
            // for equality after the round trip.
            rec.Gains[t] = 1.0f + t / 8.0f;
            rec.Offsets[t] = -t / 4.0f;
        }
        store.SetLoggerCalibration(42, rec);
        store.SetLoggerCalibration(43, CTarsenixSensorsCalibrationInfo(43));
        store.Save();
    }
    CSensorCalibration store;
    EXPECT_DOUBLE_EQ(store.Version, 1.4);
    EXPECT_EQ(store.TypeCalibrations[4].Low, -20.0f);
    EXPECT_EQ(store.TypeCalibrations[4].High, 60.0f);
    EXPECT_EQ(store.TypeCalibrations[4].Gain, 1.5f);
    EXPECT_EQ(store.TypeCalibrations[4].Offset, -0.25f);
    // The saved file has no row for type 15, so the loading store supplies the default.
    ExpectDefaultRow(store.TypeCalibrations[15], 15);
    ASSERT_EQ(store.Loggers.size(), 2u);
    EXPECT_EQ(store.Loggers[0].LoggerId, 42);
    EXPECT_EQ(store.Loggers[0].Flag, 14);
    for (int t = 0; t < 15; ++t) {
        EXPECT_EQ(store.Loggers[0].Gains[t], 1.0f + t / 8.0f);
        EXPECT_EQ(store.Loggers[0].Offsets[t], -t / 4.0f);
    }
    ExpectDefaultRecord(store.Loggers[1], 43);
    EXPECT_TRUE(Traces.empty());
}

TEST_F(SensorCalibrationTest, SetSensorTypeDefaultsOneOrAll)
{
    CSensorCalibration store;
    // The values are unlike any default row, so a row that was reset can be told from one left
    // alone.
    for (auto& row : store.TypeCalibrations)
        row = {5, 6, 7, 8};
    store.SetSensorTypeDefaults(9);
    ExpectDefaultRow(store.TypeCalibrations[9], 9);
    EXPECT_EQ(store.TypeCalibrations[8].Gain, 7.0f);
    store.SetSensorTypeDefaults(16);   // no such type: nothing changes
    EXPECT_EQ(store.TypeCalibrations[15].Gain, 7.0f);
    // 0xFF stands for all types at once, while 16 above is simply out of range.
    store.SetSensorTypeDefaults(0xFF);
    for (int t = 0; t < 16; ++t)
        ExpectDefaultRow(store.TypeCalibrations[t], t);
}

// ------------------------------------------------------------------ older versions

namespace {

// One older layout with the result expected from it. Rows is the number of type rows in the file,
// which differs between versions, and PairsRead tells the check which gains and offsets come from
// the record and which stay at 1 and 0.
struct OlderVersionCase {
    const char* Name;
    const char* Header;
    int Rows;
    // Writes two records: logger 1001 and logger 1002.
    std::function<void(CArchiveWriter&)> Records;
    BYTE ExpectedFlag;
    int PairsRead;            // gains/offsets read from types 0..PairsRead-1; -1: types 1 and 4 only
};

// Writes gain and offset in turn for each type, with the flag straight after the id and no filler
// bytes. Type 3, for example, gets 5 and -4.
void WriteNewerOldRecord(CArchiveWriter& ar, int id, BYTE flag, int pairs)
{
    ar.WriteLong(id);
    ar.WriteByte(flag);
    for (int t = 0; t < pairs; ++t) {
        ar.WriteFloat(2.0f + t);
        ar.WriteFloat(-1.0f - t);
    }
}

// Holds just two pairs, for types 1 and 4, and puts the optional flag at the end. The numbers
// follow the same rule as in the newer layout, 2 + t and -1 - t, so one check serves both.
void WriteOldestRecord(CArchiveWriter& ar, int id, bool flag)
{
    ar.WriteLong(id);
    ar.WriteFloat(2.0f + 1);   // type 1
    ar.WriteFloat(-1.0f - 1);
    ar.WriteFloat(2.0f + 4);   // type 4
    ar.WriteFloat(-1.0f - 4);
    if (flag)
        ar.WriteByte(6);
}

// These versions store the record count in four bytes, where the current form uses two for small
// counts. Version 1.0 has no flag, hence the expected 0xFF.
const OlderVersionCase OLDER_CASES[] = {
    {"v1.3", "SensorCalibration 1.3", 15,
     [](CArchiveWriter& ar) {
         ar.WriteLong(2);
         WriteNewerOldRecord(ar, 1001, 6, 15);
         WriteNewerOldRecord(ar, 1002, 6, 15);
     },
     6, 15},
    {"v1.2", "SensorCalibration 1.2", 14,
     [](CArchiveWriter& ar) {
         ar.WriteLong(2);
         WriteNewerOldRecord(ar, 1001, 6, 14);
         WriteNewerOldRecord(ar, 1002, 6, 14);
     },
     6, 14},
    {"v1.1", "SensorCalibration 1.1", 10,
     [](CArchiveWriter& ar) {
         ar.WriteLong(2);
         WriteOldestRecord(ar, 1001, true);
         WriteOldestRecord(ar, 1002, true);
     },
     6, -1},
    {"v1.0", "SensorCalibration 1.0", 10,
     [](CArchiveWriter& ar) {
         ar.WriteLong(2);
         WriteOldestRecord(ar, 1001, false);
         WriteOldestRecord(ar, 1002, false);
     },
     0xFF, -1},
};

}  // namespace

TEST_F(SensorCalibrationTest, OlderVersionsAreRead)
{
    for (const auto& c : OLDER_CASES) {
        SCOPED_TRACE(c.Name);
        WriteCalibration(c.Header, c.Rows, 3.0f, c.Records);
        CSensorCalibration store;
        EXPECT_TRUE(Traces.empty());

        // The file's rows, except types 10-14, which older files get as defaults.
        for (int t = 0; t < 16; ++t) {
            // Version 1.3 has rows for types 10 to 14 in the file, yet defaults are expected for
            // them; in 1.0 and 1.1 the rows already end at type 9.
            if (t >= 10 || t >= c.Rows) {
                ExpectDefaultRow(store.TypeCalibrations[t], t);
            } else {
                EXPECT_EQ(store.TypeCalibrations[t].Gain, 3.0f + t);
                EXPECT_EQ(store.TypeCalibrations[t].Offset, -3.0f - t);
                EXPECT_EQ(store.TypeCalibrations[t].High, 100.0f * (t + 1));
                EXPECT_EQ(store.TypeCalibrations[t].Low, -10.0f * (t + 1));
            }
        }

        ASSERT_EQ(store.Loggers.size(), 2u);
        for (int r = 0; r < 2; ++r) {
            const auto& rec = store.Loggers[r];
            EXPECT_EQ(rec.LoggerId, 1001 + r);
            EXPECT_EQ(rec.Flag, c.ExpectedFlag);
            for (int t = 0; t < 15; ++t) {
                // For the oldest layouts this is true for types 1 and 4, otherwise for the first
                // PairsRead types. In version 1.2, type 14 therefore keeps gain 1 and offset 0.
                const bool read = c.PairsRead < 0 ? (t == 1 || t == 4) : t < c.PairsRead;
                EXPECT_EQ(rec.Gains[t], read ? 2.0f + t : 1.0f) << "gain " << t;
                EXPECT_EQ(rec.Offsets[t], read ? -1.0f - t : 0.0f) << "offset " << t;
            }
        }

        // The next save writes the current form.
        store.Save();
        const auto b = FileBytes(CAL_FILE);
        EXPECT_EQ(TextAt(b, 1, 21), "SensorCalibration 1.4");
        // Records converted from any older layout take the full 128 bytes once saved.
        EXPECT_EQ(b.size(), FRESH_SIZE + 2 * 128);
        std::filesystem::remove(Home / CAL_FILE);
    }
}

// ------------------------------------------------------------------ damaged files

TEST_F(SensorCalibrationTest, ForeignHeaderKeepsDefaultsAndFile)
{
    // The version is the current one and the layout is valid, so it is the name in front of it
    // that makes the store refuse the file.
    WriteCalibration("SomethingElse 1.4", 15, 3.0f, [](CArchiveWriter& ar) { ar.WriteCount(0); });
    const auto before = FileBytes(CAL_FILE);
    CSensorCalibration store;
    for (int t = 0; t < 16; ++t)
        ExpectDefaultRow(store.TypeCalibrations[t], t);
    EXPECT_TRUE(store.Loggers.empty());
    EXPECT_EQ(FileBytes(CAL_FILE), before) << "loading never rewrites a file that is there";
}

TEST_F(SensorCalibrationTest, HeaderVersionIsReadAsAtofReadsItAndMustBeFinite)
{
    const struct {
        // 1e1 is 10, above the current 1.4, and the file is still read in the current layout.
        // Infinity and NaN parse as numbers but are refused, which leaves the defaults and no
        // records.
        const char* Header;
        bool Read;
    } cases[] = {{"SensorCalibration 1e1", true}, {"SensorCalibration inf", false}, {"SensorCalibration nan", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Header);
        WriteCalibration(c.Header, 15, 3.0f, [](CArchiveWriter& ar) {
            ar.WriteCount(1);
            CTarsenixSensorsCalibrationInfo(42).Write(ar);
        });
        CSensorCalibration store;
        if (c.Read) {
            EXPECT_DOUBLE_EQ(store.Version, 10.0);
            // The second row was written with gain 3 + 1 = 4, which shows that the rows were taken
            // from the file.
            EXPECT_EQ(store.TypeCalibrations[1].Gain, 4.0f);
            ASSERT_EQ(store.Loggers.size(), 1u);
            EXPECT_EQ(store.Loggers[0].LoggerId, 42);
        } else {
            for (int t = 0; t < 16; ++t)
                ExpectDefaultRow(store.TypeCalibrations[t], t);
            EXPECT_TRUE(store.Loggers.empty());
        }
    }
}

TEST_F(SensorCalibrationTest, TruncatedFilesKeepWhatWasReadWhole)
{
    // A good file with three records.
    std::vector<BYTE> good;
    {
        CSensorCalibration store;
        store.TypeCalibrations[2].Gain = 4.0f;
        store.TypeCalibrations[3].Gain = 5.0f;
        for (int id = 1; id <= 3; ++id) {
            CTarsenixSensorsCalibrationInfo rec(id);
            rec.Gains[0] = 10.0f * id;
            // Each id is new, so each call saves, and the type gains set above go into the file
            // with it.
            store.SetLoggerCalibration(id, rec);
        }
        good = FileBytes(CAL_FILE);
        ASSERT_EQ(good.size(), FRESH_SIZE + 3 * 128);
    }

    struct Cut {
        const char* Name;
        std::size_t Keep;          // bytes kept of the good file
        float Type2Gain;
        float Type3Gain;
        std::size_t Records;
        bool Traced;
    };
    // A row or record counts only when it is complete. The cut at 26 + 48 + 5 = 79 still holds the
    // gain of row 3, but the row keeps its default. The cut at 266 + 2 + 128 + 60 = 456 keeps one
    // record. After record 2 the bytes end cleanly, yet the stored count promises three, so that
    // is traced too.
    const Cut cuts[] = {
        {"empty file", 0, 1.0f, 1.0f, 0, true},
        {"inside the header", 10, 1.0f, 1.0f, 0, true},
        {"inside row 3", ROWS_AT + 16 * 3 + 5, 4.0f, 1.0f, 0, true},
        {"before the record count", COUNT_AT, 4.0f, 5.0f, 0, true},
        {"inside record 2", COUNT_AT + 2 + 128 + 60, 4.0f, 5.0f, 1, true},
        {"after record 2", COUNT_AT + 2 + 2 * 128, 4.0f, 5.0f, 2, true},
        {"whole", good.size(), 4.0f, 5.0f, 3, false},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.Name);
        Traces.clear();
        WriteFile(CAL_FILE, std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut.Keep)));
        CSensorCalibration store;
        EXPECT_EQ(store.TypeCalibrations[2].Gain, cut.Type2Gain);
        EXPECT_EQ(store.TypeCalibrations[3].Gain, cut.Type3Gain);
        // Type 9 was never changed in the good file, so it must show defaults whether its row was
        // read or cut off.
        ExpectDefaultRow(store.TypeCalibrations[9], 9);
        ASSERT_EQ(store.Loggers.size(), cut.Records);
        for (std::size_t r = 0; r < cut.Records; ++r) {
            EXPECT_EQ(store.Loggers[r].LoggerId, static_cast<int>(r + 1));
            EXPECT_EQ(store.Loggers[r].Gains[0], 10.0f * (r + 1));
        }
        if (cut.Traced)
            EXPECT_EQ(Traces, std::vector<std::string>{"Sensor calibration serialize crash : 3"});
        else
            EXPECT_TRUE(Traces.empty());
    }
}

TEST_F(SensorCalibrationTest, CountsAndSlotsFromTheFileAreChecked)
{
    // A record count far beyond the bytes: only the records there are read.
    WriteCalibration("SensorCalibration 1.4", 15, 1.0f, [](CArchiveWriter& ar) {
        // Reading has to stop at the end of the bytes; reserving room for this many records
        // beforehand would ask for far more memory than the file justifies.
        ar.WriteCount(0xFFFFFFF0u);
        CTarsenixSensorsCalibrationInfo rec(5);
        rec.Flag = 15;   // names no slot
        rec.Write(ar);
        rec.LoggerId = 6;
        rec.Flag = 14;
        rec.Write(ar);
    });
    {
        CSensorCalibration store;
        ASSERT_EQ(store.Loggers.size(), 2u);
        // A flag of 15 is replaced by 0xFF, while 14, the last slot, is kept. The rest of the
        // record is used in both cases.
        EXPECT_EQ(store.Loggers[0].Flag, 0xFF);
        EXPECT_EQ(store.Loggers[1].Flag, 14);
        // Running out of bytes is traced once, and the records read up to then stay.
        EXPECT_EQ(Traces.size(), 1u);
    }

    // An older file's record count beyond its bytes, and a flag out of range.
    Traces.clear();
    WriteCalibration("SensorCalibration 1.3", 15, 1.0f, [](CArchiveWriter& ar) {
        // The largest positive 32-bit count, with a single record behind it.
        ar.WriteLong(0x7FFFFFFF);
        WriteNewerOldRecord(ar, 9, 200, 15);
    });
    {
        CSensorCalibration store;
        ASSERT_EQ(store.Loggers.size(), 1u);
        EXPECT_EQ(store.Loggers[0].LoggerId, 9);
        EXPECT_EQ(store.Loggers[0].Flag, 0xFF);
        EXPECT_EQ(Traces.size(), 1u);
    }
}

TEST_F(SensorCalibrationTest, MoreThanSixteenRowsKeepsTheFirstSixteenAndTheRecords)
{
    // The four surplus rows are 64 bytes that must be read past, or the record count would be
    // taken from the middle of a row.
    WriteCalibration("SensorCalibration 1.4", 20, 3.0f, [](CArchiveWriter& ar) {
        ar.WriteCount(1);
        CTarsenixSensorsCalibrationInfo rec(77);
        rec.Gains[5] = 9.0f;
        rec.Write(ar);
    });
    CSensorCalibration store;
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(store.TypeCalibrations[t].Gain, 3.0f + t);
    ASSERT_EQ(store.Loggers.size(), 1u);
    EXPECT_EQ(store.Loggers[0].LoggerId, 77);
    EXPECT_EQ(store.Loggers[0].Gains[5], 9.0f);
    EXPECT_TRUE(Traces.empty());
}

TEST_F(SensorCalibrationTest, FailedSaveLeavesTheOldFileWhole)
{
    CSensorCalibration store;
    store.GetLoggerCalibration(1);
    const auto before = FileBytes(CAL_FILE);
    // Makes the next replacement of the file fail, so it has to come after the save for logger 1.
    InjectReplaceFailures(1);
    store.GetLoggerCalibration(2);   // saves, and the save fails
    EXPECT_EQ(FileBytes(CAL_FILE), before);
    // The new record stays in memory although it did not reach the file, and the failure raises no
    // exception here.
    EXPECT_EQ(store.Loggers.size(), 2u);
}

TEST_F(SensorCalibrationTest, UnreadableFileIsNotOverwritten)
{
    // A directory under the file's name exists but cannot be read as a file. The store must not
    // take this for a missing file and write its defaults there.
    std::filesystem::create_directory(Home / CAL_FILE);
    CSensorCalibration store;
    EXPECT_TRUE(std::filesystem::is_directory(Home / CAL_FILE));
    for (int t = 0; t < 16; ++t)
        ExpectDefaultRow(store.TypeCalibrations[t], t);
}
