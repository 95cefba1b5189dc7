#pragma once
// What both logger set-up dialogs share (a number in a box is read, and a box's focus
// changes are watched, with EditNumbers.h as in the other logger dialogs): the leading
// integer of a text, the recording-time and list texts, the interval and timer pickers, the
// messages of the run-mode and comment rules and the battery gauge.
#include "core/PreciseTime.h"
#include "logger/dialogs/EditNumbers.h"
#include "platform/Types.h"

#include <QObject>
#include <QWidget>

#include <string>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

constexpr const char* TEXT_TIMER_AND_PUSH_TO_RUN =
    "The logger cannot operate in both Timer mode and Push to Run mode. \nPlease only select one of these modes.";
constexpr const char* TEXT_COMMENT_CHARACTERS =
    "A Comment cannot contain any of the following characters:\n\\ /: * ? \" < > |";
constexpr const char* TEXT_TIMER_INVALID = "The Timer time is invalid.";
constexpr const char* TEXT_NOT_AVAILABLE = "N/A";

// The leading decimal integer of a text (a sign may lead; no digits give 0), held within
// the range of an int.
int LeadingInteger(const std::string& text);

// "5 Weeks, One Day, 02:40:00": whole weeks and days of a span of seconds, then its hours,
// minutes and seconds.
std::string FormatRecordingTime(long long seconds);
// "01:30:00" and "01:30" of a count of seconds (the minutes of the short form are not cut
// at 60: 7200 s are "120:00").
std::string FormatHoursMinutesSeconds(int seconds);
std::string FormatMinutesSeconds(int seconds);

// The seconds of a picker's time of day, and a picker set to a count of seconds (kept
// within the picker's range).
int PickerSeconds(const QTimeEdit* picker);
void SetPickerSeconds(QTimeEdit* picker, int seconds);
// A picker set to an hour and a minute from a device: values beyond the clock are held at
// 23 and 59.
void SetPickerHourMinute(QTimeEdit* picker, int hour, int minute);
// The date of one picker with the time of day of the other.
CPreciseTime PickedDateTime(const QDateEdit* date, const QTimeEdit* time);
void SetPickedDateTime(QDateEdit* date, QTimeEdit* time, const CPreciseTime& value);
// A timer start that, with 10 seconds of grace, lies before the PC's current time.
bool TimerStartHasPassed(const CPreciseTime& start);

// The battery level as a slide: a scale from a red (low) end to a green (good) end and a
// pointer at the level, with the level as text. Pointer 2 is the level; pointers 1 and 3
// colour the good and the low part of the scale.
class CBatteryGauge : public QWidget {
public:
    CBatteryGauge(double minimum, double maximum, double lowLevel, const char* unit, int decimals,
                  QWidget* parent = nullptr);

    // Pointer 2's value; a level beyond the scale (or not a number) is held at its ends.
    void SetSlidePointerValue(float value);
    // Colour of pointer 1 (good part) or 3 (low part), 0x00BBGGRR.
    void SetSlidePointerColor(int pointer, COLORREF colour);

    double Value() const { return Level; }
    COLORREF PointerColor(int pointer) const;
    QString LevelText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double Minimum;
    double Maximum;
    double LowLevel;
    const char* Unit;
    int Decimals;
    double Level;
    COLORREF GoodColour = 0x31D22D;
    COLORREF LowColour = 0x0000FF;
};

// Gauge colours, 0x00BBGGRR.
constexpr COLORREF GAUGE_GREEN = 0x31D22D;   // RGB(45, 210, 49)
constexpr COLORREF GAUGE_RED = 0x0000FF;     // RGB(255, 0, 0)
constexpr COLORREF GAUGE_GREY = 0x959595;    // RGB(149, 149, 149)
