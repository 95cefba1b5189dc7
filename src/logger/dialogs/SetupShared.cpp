/*
 * Turns counts of seconds and device values into the texts and picker settings of the set-up
 * dialogs and back, and paints a battery scale. The free functions keep no state: the texts come
 * from repeated division with one shared two-digit formatter, and the pickers are read and set
 * through Qt's date and time types. The gauge does hold state, a level and two colours. Its
 * setters store a value and ask for a repaint, and the paint event works out the geometry afresh,
 * so they may be called in any order.
 */
#include "logger/dialogs/SetupShared.h"

#include "core/CommonHelpers.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimeEdit>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------- numbers from boxes

int LeadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // The value stops growing at INT_MAX + 1, so a long row of digits cannot overflow it. The
    // extra one lets a negative number reach INT_MIN: "-99999999999" gives -2147483648, while
    // "99999999999" is cut to 2147483647 by the last clamp. Reading ends at the first non-digit,
    // so "12abc" gives 12.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---------------------------------------------------------------- texts

namespace {

std::string TwoDigits(long long v)
{
    char buffer[24];
    // The precision of 2 is a minimum, not a limit: 5 becomes "05" and 120 stays "120". A long
    // long needs at most 20 characters and the closing null, which the buffer holds.
    std::snprintf(buffer, sizeof buffer, "%.02lld", v);
    return buffer;
}

} // namespace

std::string FormatRecordingTime(long long seconds)
{
    std::string out;
    // Each larger unit is taken off before the next is counted. 3120000 s hold 5 weeks, leaving
    // 96000; one day leaves 9600, shown as 02:40:00. A unit that comes to zero adds no text.
    const long long weeks = seconds / 604800;
    if (weeks == 1)
        out += "One Week, ";
    else if (weeks >= 2)
        out += std::to_string(weeks) + " Weeks, ";
    seconds -= weeks * 604800;
    const long long days = seconds / 86400;
    if (days == 1)
        out += "One Day, ";
    else if (days >= 2)
        out += std::to_string(days) + " Days, ";
    seconds -= days * 86400;
    out += TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) + ":" + TwoDigits(seconds % 60);
    return out;
}

std::string FormatHoursMinutesSeconds(int seconds)
{
    // Hours are not folded into days here: 90000 s give "25:00:00".
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) + ":" + TwoDigits(seconds % 60);
}

std::string FormatMinutesSeconds(int seconds)
{
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

// ---------------------------------------------------------------- pickers

int PickerSeconds(const QTimeEdit* picker)
{
    const QTime t = picker->time();
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

void SetPickerSeconds(QTimeEdit* picker, int seconds)
{
    // 86399 is 23:59:59, the last second QTime can express; 86400 would make hour 24, an invalid
    // time.
    seconds = std::clamp(seconds, 0, 86399);
    picker->setTime(QTime(seconds / 3600, seconds % 3600 / 60, seconds % 60));
}

void SetPickerHourMinute(QTimeEdit* picker, int hour, int minute)
{
    picker->setTime(QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)));
}

CPreciseTime PickedDateTime(const QDateEdit* date, const QTimeEdit* time)
{
    const QDate d = date->date();
    const QTime t = time->time();
    return CPreciseTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void SetPickedDateTime(QDateEdit* date, QTimeEdit* time, const CPreciseTime& value)
{
    PreciseTimeFields f;
    // A value without usable fields leaves both pickers as they were. An invalid date alone leaves
    // just the date picker unchanged, and the time is still set.
    if (!value.GetFields(f))
        return;
    const QDate d(f.Year, f.Month, f.Day);
    if (d.isValid())
        date->setDate(d);
    time->setTime(QTime(f.Hour, f.Minute, f.Second));
}

bool TimerStartHasPassed(const CPreciseTime& start)
{
    CPreciseTimeSpan grace;
    grace.SetTimeSpan(0, 0, 0, 10, 0, 0, 0);
    // The comparison is strict: a start 8 seconds ago still counts as ahead, one 12 seconds ago
    // has passed.
    return start + grace < CPreciseTime::GetCurrentTime();
}

// ---------------------------------------------------------------- battery gauge

namespace {

QColor ToColour(COLORREF c)
{
    // Red sits in the lowest byte, the reverse of the usual RGB order: 0x31D22D splits into 45,
    // 210 and 49.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

// The unit is kept as a bare pointer, so its text must outlive the gauge, as a string literal
// does. The level starts at the minimum until a value arrives.
CBatteryGauge::CBatteryGauge(double minimum, double maximum, double lowLevel, const char* unit, int decimals,
                             QWidget* parent)
    : QWidget(parent),
      Minimum(minimum),
      Maximum(maximum),
      LowLevel(lowLevel),
      Unit(unit),
      Decimals(decimals),
      Level(minimum)
{
    setMinimumSize(150, 30);
}

void CBatteryGauge::SetSlidePointerValue(float value)
{
    const double v = static_cast<double>(value);
    // NaN is caught first because std::clamp would pass it through, and painting later converts
    // the position to int, which is undefined for NaN. The clamp needs a minimum no greater than
    // the maximum.
    if (std::isnan(v))
        Level = Minimum;
    else
        Level = std::clamp(v, Minimum, Maximum);
    update();
}

void CBatteryGauge::SetSlidePointerColor(int pointer, COLORREF colour)
{
    if (pointer == 1)
        GoodColour = colour;
    else if (pointer == 3)
        LowColour = colour;
    update();
}

COLORREF CBatteryGauge::PointerColor(int pointer) const
{
    return pointer == 1 ? GoodColour : LowColour;
}

QString CBatteryGauge::LevelText() const
{
    return QString::fromStdString(FormatFixed(Level, Decimals)) + " " + Unit;
}

QSize CBatteryGauge::sizeHint() const
{
    return QSize(170, 30);
}

void CBatteryGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = LevelText();
    // The pointer reaches half its width past either end of the track: keep that clear of
    // the widget's edge and of the level text.
    constexpr int pointerHalf = 5;
    constexpr int textGap = pointerHalf + 6;
    // Measured on a fixed sample rather than the current text, so the track keeps its length while
    // the level changes.
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.00 %%")) + 4;
    const int trackLeft = pointerHalf + 1;
    const int trackRight = std::max(trackLeft + 20, width() - textWidth - textGap);
    const int trackTop = height() / 2 - 4;
    const int trackHeight = 8;
    auto xOf = [&](double v) {
        // An empty scale gets a span of 1 to avoid dividing by zero. With a scale of 0 to 100 and
        // a track from 6 to 106, level 25 lands at 31.
        const double span = Maximum > Minimum ? Maximum - Minimum : 1.0;
        return trackLeft + static_cast<int>((v - Minimum) / span * (trackRight - trackLeft));
    };
    const bool enabled = isEnabled();
    // Disabling greys both parts without touching the stored colours, so they return when the
    // gauge is enabled.
    const QColor low = enabled ? ToColour(LowColour) : ToColour(GAUGE_GREY);
    const QColor good = enabled ? ToColour(GoodColour) : ToColour(GAUGE_GREY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(low);
    painter.drawRect(QRect(trackLeft, trackTop, xOf(LowLevel) - trackLeft, trackHeight));
    painter.setBrush(good);
    painter.drawRect(QRect(xOf(LowLevel), trackTop, trackRight - xOf(LowLevel), trackHeight));
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(trackLeft, trackTop, trackRight - trackLeft, trackHeight));

    // The level's pointer: a triangle above the track.
    const int x = xOf(Level);
    // The tip touches the track's lower edge and the base lies 6 pixels above the track: at height
    // 30 they are at y 19 and y 5.
    const QPoint tip[3] = {QPoint(x, trackTop + trackHeight), QPoint(x - pointerHalf, trackTop - 6),
                             QPoint(x + pointerHalf, trackTop - 6)};
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(enabled ? QPalette::WindowText : QPalette::Mid));
    painter.drawPolygon(tip, 3);

    painter.setPen(palette().color(enabled ? QPalette::WindowText : QPalette::Mid));
    painter.drawText(QRect(trackRight + textGap, 0, width() - trackRight - textGap, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text);
}
