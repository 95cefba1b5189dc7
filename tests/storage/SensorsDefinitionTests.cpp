/*
 * Drives a store of fifteen user-defined sensor slots and checks both its memory and the bytes of
 * its file in a test folder. Constructing a store loads the file, or writes one with free slots if
 * there is none. A slot is taken with AddSensor before SetSensor can fill it, and the coefficients
 * then follow from two pairs of base and user values. Raw limits are not restored by loading, so a
 * loaded store needs RecomputeAll before they are usable. The damaged-file tests build their input
 * by hand, while the layout test reads saved bytes field by field.
 */
#include "storage/SensorsDefinition.h"

#include "platform/Archive.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* DS_FILE = "Defined Sensors.ds";

class SensorsDefinitionTest : public CStoreFolderTest {};

// A used slot entry as the file holds it.
void WriteSlot(CArchiveWriter& ar, const std::string& name, BYTE typeByte, double v1, double v2, double b1,
               double b2)
{
    // The flag 1 announces a full entry. A free slot consists of a zero flag alone, so the entries
    // vary in length and can be found only by reading from the start.
    ar.WriteDword(1);
    ar.WriteString(name);
    ar.WriteString("unit");
    ar.WriteByte(typeByte);
    // The order is both user values, both base values, gain, offset. The fixed 2.0 and -3.0 are
    // not worked out from the points passed in.
    for (double d : {v1, v2, b1, b2, 2.0, -3.0})
        ar.WriteDouble(d);
    ar.WriteString("open");
    ar.WriteString("close");
}

}  // namespace

TEST_F(SensorsDefinitionTest, FreshStoreWritesFifteenFreeSlots)
{
    CSensorsDefinition store;
    EXPECT_EQ(store.FileName, (Home / DS_FILE).string());
    // Fifteen free slots of one four-byte zero flag each give 60 bytes. No Save is called, so the
    // constructor itself must have written them.
    EXPECT_EQ(FileBytes(DS_FILE), std::vector<BYTE>(60, 0));
    for (int s = 0; s < 15; ++s) {
        EXPECT_FALSE(store.SlotUsed(s));
        EXPECT_EQ(store.Sensors[s].Name, "Empty");
        EXPECT_EQ(store.Sensors[s].Gain, 1.0);
    }
}

// Gain is (V2 - V1) / (B2 - B1) and offset is V1 - Gain * B1. For 4-20 mA to 0-50 that is 50 / 16
// = 3.125 and 0 - 3.125 * 4 = -12.5.
TEST_F(SensorsDefinitionTest, CoefficientsFollowFromTheTwoPoints)
{
    struct Case {
        const char* Name;
        BYTE Base;
        double B1, B2, V1, V2;
        double Gain, Offset, Scale;
        WORD RawLow, RawHigh;
    };
    // Raw limits are the base values divided by the gain of the sensor type, with the fraction cut
    // off: 10 / 0.01152 = 868.05 gives 868, and 20 / 0.02281 = 876.8 gives 876. A contact keeps
    // raw 0 and 1 whatever its points are, even for 2 and 7.
    const Case cases[] = {
        {"voltage 0-10 V to 0-100", 7, 0, 10, 0, 100, 10, 0, 0.1133, 0, 868},
        {"current 4-20 mA to 0-50", 6, 4, 20, 0, 50, 3.125, -12.5, 0.07078, 175, 876},
        {"falling voltage", 7, 0, 10, 100, 0, -10, 100, 0.1132, 0, 868},
        {"contact", 5, 0, 1, 0, 1, 1, 0, 0.001133, 0, 1},
        {"contact with odd points", 5, 2, 7, 0, 1, 0.2, -0.4, 0.001586, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CSensorsDefinition store;
        const BYTE slot = store.AddSensor("Tank");
        // Nothing in this loop saves, so the new store of each pass finds slot 0 free again.
        ASSERT_EQ(slot, 0);
        // The call takes the base values before the user values, the reverse of their order in the
        // file.
        store.SetSensor(slot, "Tank", "l", c.Base, c.B1, c.B2, c.V1, c.V2, "", "", 0);
        ASSERT_TRUE(store.ComputeCoefficients(slot));
        const auto& s = store.Sensors[slot];
        EXPECT_DOUBLE_EQ(s.Gain, c.Gain);
        EXPECT_DOUBLE_EQ(s.Offset, c.Offset);
        EXPECT_DOUBLE_EQ(s.OffsetCopy, c.Offset);
        // The tolerance is far below the last digit given, so Scale itself must be the value
        // rounded to four significant digits.
        EXPECT_NEAR(s.Scale, c.Scale, 1e-12);
        // Scale stays positive even for the falling voltage, whose gain is -10. The direction is
        // carried by the gain alone.
        EXPECT_GT(s.Scale, 0.0);
        EXPECT_EQ(s.RawLow, c.RawLow);
        EXPECT_EQ(s.RawHigh, c.RawHigh);
    }
}

TEST_F(SensorsDefinitionTest, PointsOnOneBaseValueAreRefused)
{
    CSensorsDefinition store;
    const BYTE slot = store.AddSensor("Level");
    // A valid calibration comes first, so that there are good coefficients for the refused ones to
    // leave in place.
    store.SetSensor(slot, "Level", "m", 7, 0, 10, 0, 100, "", "", 0);
    ASSERT_TRUE(store.ComputeCoefficients(slot));

    for (double v2 : {100.0, 5.0}) {   // the same or other user values: no gain follows
        // Both points sit on base value 4, so the divisor B2 - B1 is zero. The call must return
        // false and leave gain, offset, scale and raw limits as they were.
        store.SetSensor(slot, "Level", "m", 7, 4, 4, 0, v2, "", "", 0);
        EXPECT_FALSE(store.ComputeCoefficients(slot));
        const auto& s = store.Sensors[slot];
        EXPECT_EQ(s.Gain, 10.0);
        EXPECT_EQ(s.Offset, 0.0);
        EXPECT_DOUBLE_EQ(s.Scale, 0.1133);
        EXPECT_EQ(s.RawHigh, 868);
    }

    // Saving keeps the last good coefficients in the file.
    store.Save();
    const auto b = FileBytes(DS_FILE);
    // Each string has a length byte in front, so the sum is 4 + (1 + 5) + (1 + 1) + 1 = 13. Gain
    // follows four doubles, at +32, and offset comes at +40.
    const std::size_t doubles = 4 + 6 + 2 + 1;   // flag, "Level", "m", type byte
    EXPECT_EQ(DoubleAt(b, doubles + 32), 10.0);
    EXPECT_EQ(DoubleAt(b, doubles + 40), 0.0);
}

TEST_F(SensorsDefinitionTest, SavedFileFollowsTheLayout)
{
    CSensorsDefinition store;
    ASSERT_EQ(store.AddSensor("A"), 0);
    ASSERT_EQ(store.AddSensor("B"), 1);
    ASSERT_EQ(store.AddSensor("C"), 2);
    // Leaves a hole between two used slots. "C" must stay in slot 2, since a slot's number is its
    // position in the file.
    store.RemoveSensor(1);
    store.SetSensor(0, "Druck", "°C", 6, 4, 20, 0, 50, "auf", "zu", 5);
    store.SetSensor(2, "Door", "", 5, 0, 1, 0, 1, "Open", "Shut", 0);
    store.Save();

    const auto b = FileBytes(DS_FILE);
    // The cursor is moved on by hand after each field, so one field of unexpected length makes the
    // later checks fail as well.
    std::size_t at = 0;
    EXPECT_EQ(DwordAt(b, at), 1u);
    at += 4;
    EXPECT_EQ(b[at], 5);
    EXPECT_EQ(TextAt(b, at + 1, 5), "Druck");
    at += 6;
    // The degree sign takes a single byte in the file, so the stored length is 2.
    EXPECT_EQ(b[at], 2);
    EXPECT_EQ(b[at + 1], 0xB0) << "the unit is stored in Windows-1252";
    EXPECT_EQ(b[at + 2], 'C');
    at += 3;
    EXPECT_EQ(b[at], 5 * 32 + 6) << "icon in the top three bits, base type below";
    at += 1;
    // No ComputeCoefficients call precedes this, yet the file must hold the gain and offset that
    // follow from the points.
    const double expected[] = {0, 50, 4, 20, 3.125, -12.5};   // Value1, Value2, BaseValue1, BaseValue2, Gain, Offset
    for (double d : expected) {
        EXPECT_EQ(DoubleAt(b, at), d);
        at += 8;
    }
    EXPECT_EQ(b[at], 3);
    EXPECT_EQ(TextAt(b, at + 1, 3), "auf");
    at += 4;
    EXPECT_EQ(b[at], 2);
    EXPECT_EQ(TextAt(b, at + 1, 2), "zu");
    at += 3;

    EXPECT_EQ(DwordAt(b, at), 0u) << "slot 1 is free";
    at += 4;
    EXPECT_EQ(DwordAt(b, at), 1u);
    at += 4;
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the D
    // of "Door" would become part of the number.
    EXPECT_EQ(TextAt(b, at, 5), std::string("\x04" "Door"));
    at += 5 + 1;                // name, empty unit
    EXPECT_EQ(b[at], 5);        // icon 0, contact
    // Skips the type byte and the six doubles, 49 bytes.
    at += 1 + 6 * 8;
    EXPECT_EQ(TextAt(b, at, 10), std::string("\x04" "Open" "\x04" "Shut"));
    at += 10;
    for (int slot = 3; slot < 15; ++slot, at += 4)
        EXPECT_EQ(DwordAt(b, at), 0u) << "slot " << slot;
    // Ending exactly at the file size rules out any bytes after the last slot.
    EXPECT_EQ(at, b.size());
}

TEST_F(SensorsDefinitionTest, LoadBringsBackTheFieldsAndClearsRawLimits)
{
    {
        CSensorsDefinition store;
        // Slot 0 gets a name but no SetSensor call. It is still written in full, so the reader
        // must pass over it correctly to reach slot 1.
        store.AddSensor("x");
        store.AddSensor("y");
        store.SetSensor(1, "Flow", "l/min", 7, 0, 10, 0, 100, "", "", 5);
        store.Save();
    }
    CSensorsDefinition store;
    EXPECT_FALSE(store.SlotUsed(0)) << "slot 0 was saved without a base type, which no input carries";
    ASSERT_TRUE(store.SlotUsed(1));
    // A reference into the store, so the values RecomputeAll sets further down are visible through
    // it without fetching the slot again.
    const auto& s = store.Sensors[1];
    EXPECT_EQ(s.Name, "Flow");
    EXPECT_EQ(s.Unit, "l/min");
    EXPECT_EQ(s.BaseType, 7);
    EXPECT_EQ(s.IconIndex, 5);
    // The mask is derived from the icon number, here 5, and has no field of its own in the file.
    EXPECT_EQ(s.IconMask, 0x20);
    EXPECT_EQ(s.Gain, 10.0);
    // The raw limits are not in the file either. They stay 0 until RecomputeAll works them out
    // from the loaded points.
    EXPECT_EQ(s.RawLow, 0);
    EXPECT_EQ(s.RawHigh, 0);
    store.RecomputeAll();
    EXPECT_EQ(s.RawHigh, 868);
    EXPECT_DOUBLE_EQ(s.Scale, 0.1133);
    EXPECT_TRUE(Traces.empty());
}

TEST_F(SensorsDefinitionTest, DamagedFilesKeepWhatWasReadWhole)
{
    // Slot 0 whole; slot 1 has base type 3, which no user sensor uses; slot 2 whole; slot 3 cut.
    CArchiveWriter ar;
    WriteSlot(ar, "first", 7, 0, 100, 0, 10);
    WriteSlot(ar, "wrong base", 3, 0, 1, 0, 1);
    // The byte is 2 * 32 + 6 = 70, which is icon 2 on base type 6. Icon 2 gives the mask 0x04
    // checked below.
    WriteSlot(ar, "third", (2 << 5) | 6, 0, 50, 4, 20);
    ar.WriteDword(1);
    ar.WriteString("cut off");
    // No unit is written, so this 7 is read as the unit's length. The eight bytes of the double
    // then supply seven characters and the type byte, and the file ends before the six doubles.
    ar.WriteByte(7);
    ar.WriteDouble(1.0);
    WriteFile(DS_FILE, ar.Bytes());

    CSensorsDefinition store;
    EXPECT_TRUE(store.SlotUsed(0));
    EXPECT_EQ(store.Sensors[0].Name, "first");
    EXPECT_FALSE(store.SlotUsed(1));
    EXPECT_EQ(store.Sensors[1].Name, "Empty");
    EXPECT_TRUE(store.SlotUsed(2));
    EXPECT_EQ(store.Sensors[2].IconMask, 0x04);
    EXPECT_EQ(store.Sensors[2].OpenText, "open");
    EXPECT_FALSE(store.SlotUsed(3)) << "a slot cut short is not taken into use";
    EXPECT_EQ(store.Sensors[3].Name, "Empty");
    for (int s = 4; s < 15; ++s)
        EXPECT_FALSE(store.SlotUsed(s));
    // Just the cut slot is traced, with its number at the end. The wrong base type in slot 1 is
    // dropped without a message and does not stop the reading.
    EXPECT_EQ(Traces, std::vector<std::string>{"Sensor definition serialize crash : 3"});

    // A string length beyond the file and an empty file change nothing either.
    for (const std::vector<BYTE>& bytes : {std::vector<BYTE>{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
                                           std::vector<BYTE>{}}) {
        WriteFile(DS_FILE, bytes);
        // Loads into the store that already holds slots 0 and 2. A failed load must leave those in
        // use, and an empty file must not be treated like a missing one.
        store.Load();
        EXPECT_TRUE(store.SlotUsed(0));
        EXPECT_EQ(store.Sensors[0].Name, "first");
        EXPECT_TRUE(store.SlotUsed(2));
        EXPECT_EQ(FileBytes(DS_FILE), bytes) << "loading never rewrites a file that is there";
    }
}

TEST_F(SensorsDefinitionTest, SlotsAddSetAndRemove)
{
    CSensorsDefinition store;
    for (int s = 0; s < 15; ++s)
        ASSERT_EQ(store.AddSensor("s" + std::to_string(s)), s);
    // 255 is the answer when all fifteen slots are taken, so callers have to test for it before
    // using the result as an index.
    EXPECT_EQ(store.AddSensor("sixteenth"), 255);
    EXPECT_EQ(store.Sensors[14].Name, "s14");

    store.SetSensor(3, "three", "u", 6, 0, 20, 0, 1, "", "", 2);
    store.ComputeCoefficients(3);
    // Kept for comparison after the removal, which resets the other checked fields but not this
    // one.
    const double scale = store.Sensors[3].Scale;
    store.RemoveSensor(3);
    EXPECT_FALSE(store.SlotUsed(3));
    EXPECT_EQ(store.Sensors[3].Name, "Empty");
    EXPECT_EQ(store.Sensors[3].BaseType, 0);
    EXPECT_EQ(store.Sensors[3].Gain, 1.0);
    EXPECT_EQ(store.Sensors[3].IconMask, 0);
    EXPECT_EQ(store.Sensors[3].Scale, scale) << "Scale is left as it was";

    store.SetSensor(3, "ignored", "", 7, 0, 1, 0, 1, "", "", 1);   // free slot
    store.SetSensor(15, "ignored", "", 7, 0, 1, 0, 1, "", "", 1);  // no such slot
    EXPECT_EQ(store.Sensors[3].Name, "Empty");
    // The lowest free slot is handed out again, here the one just removed.
    EXPECT_EQ(store.AddSensor("again"), 3);
    // The pointer refers to the stored element, not to a copy, so writing through it would change
    // the store.
    EXPECT_EQ(store.GetSensor(3), &store.Sensors[3]);
    EXPECT_EQ(store.GetSensor(-1), nullptr);
    EXPECT_EQ(store.GetSensor(15), nullptr);
    EXPECT_FALSE(store.SlotUsed(15));
    EXPECT_FALSE(store.ComputeCoefficients(15));

    // Icons 2 to 7 give 1 << i, but icon 1 gives 0x01 and 0x02 does not occur. Icon 0 and numbers
    // above 7 give no mask.
    const BYTE masks[] = {0, 0x01, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0, 0};
    for (BYTE i = 0; i < 10; ++i)
        EXPECT_EQ(CSensorsDefinition::GetIconMask(i), masks[i]) << int(i);
}

TEST_F(SensorsDefinitionTest, RawLimitsUseTheInstalledSensorTypeTable)
{
    // Declared before the store, so it is destroyed after it and the pointer passed to
    // SetSensorTypes stays valid for the store's whole life.
    SensorTypeTable rows;
    BuildSensorTypeTable(rows, 6);
    // 0.0625 is exact in binary, so the division leaves no rounding error that could push a
    // cut-off result one too low.
    rows[6].Gain = 0.0625;
    rows[6].Offset = 1.0;
    CSensorsDefinition store;
    store.SetSensorTypes(&rows);
    store.AddSensor("p");
    store.SetSensor(0, "p", "bar", 6, 5, 21, 0, 16, "", "", 0);
    ASSERT_TRUE(store.ComputeCoefficients(0));
    // The type's offset is taken off before dividing: (5 - 1) / 0.0625 = 64 and (21 - 1) / 0.0625
    // = 320. With the built-in gain of 0.02281 and no offset, the limits would be 219 and 920.
    EXPECT_EQ(store.Sensors[0].RawLow, 64);
    EXPECT_EQ(store.Sensors[0].RawHigh, 320);
}
