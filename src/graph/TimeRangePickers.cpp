/*
 * Converts between CPreciseTime and the Qt date and time values of the pickers, keeps an edited
 * range in order and makes the picker widgets. Anything below a second is lost on the way through
 * the pickers, so PickerShown gives the form to compare a picked time with.
 */
#include "graph/TimeRangePickers.h"

#include <QDateEdit>
#include <QTimeEdit>

QDate PickerDate(const CPreciseTime& time)
{
    return QDate(time.GetYear(), time.GetMonth(), time.GetDay());
}

QTime PickerTime(const CPreciseTime& time)
{
    return QTime(time.GetHour(), time.GetMinute(), time.GetSecond());
}

CPreciseTime PickerDateTime(const QDate& date, const QTime& time)
{
    return CPreciseTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

CPreciseTime PickerShown(const CPreciseTime& time)
{
    return PickerDateTime(PickerDate(time), PickerTime(time));
}

PickedRangeStruct KeepPickedRange(BOOL fromChanged, const CPreciseTime& from, const CPreciseTime& to,
                                  const CPreciseTime& minimum, const CPreciseTime& maximum)
{
    PickedRangeStruct range{from, to};
    if (fromChanged) {
        if (range.From < minimum) {
            range.From = minimum;
            range.FromMoved = true;
        }
        // Tested after the minimum, so To has the last word: with From 08:00, To 09:00 and minimum
        // 10:00, From goes to 10:00 and then back to 09:00, below the minimum. The end that was
        // not changed is returned untouched.
        if (range.From > range.To) {
            range.From = range.To;
            range.FromMoved = true;
        }
    } else {
        if (range.To < range.From) {
            range.To = range.From;
            range.ToMoved = true;
        }
        if (range.To > maximum) {
            range.To = maximum;
            range.ToMoved = true;
        }
    }
    return range;
}

QDateEdit* MakeDatePicker(QWidget* parent, int id)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setCalendarPopup(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QTimeEdit* MakeTimePicker(QWidget* parent, int id)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setDisplayFormat("HH:mm:ss");
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
