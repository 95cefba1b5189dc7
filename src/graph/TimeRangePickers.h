#pragma once
// A From-To range of the graph's time axis as the dialogs edit it: a date picker and a time
// picker (whole seconds) for each end. The print selection and the Scale page share them.
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <QDate>
#include <QTime>

class QDateEdit;
class QTimeEdit;
class QWidget;

QDate PickerDate(const CPreciseTime& time);
QTime PickerTime(const CPreciseTime& time);
CPreciseTime PickerDateTime(const QDate& date, const QTime& time);
// The time as the pickers show it (whole seconds).
CPreciseTime PickerShown(const CPreciseTime& time);

// The range after one end was changed: From moved up to minimum, then down to To; or To
// moved up to From, then down to maximum. So the range can narrow, never widen.
struct PickedRangeStruct {
    CPreciseTime From;
    CPreciseTime To;
    bool FromMoved = false;
    bool ToMoved = false;
};
PickedRangeStruct KeepPickedRange(BOOL fromChanged, const CPreciseTime& from, const CPreciseTime& to,
                                  const CPreciseTime& minimum, const CPreciseTime& maximum);

// The pickers a dialog made with MakeDatePicker / MakeTimePicker.
QDateEdit* MakeDatePicker(QWidget* parent, int id);
QTimeEdit* MakeTimePicker(QWidget* parent, int id);
