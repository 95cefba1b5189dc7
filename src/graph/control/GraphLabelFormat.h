#pragma once
// The label format of an axis, as the graph view writes it and data files store it:
//   ""                 numbers with as many decimals as the tick step needs
//   "0.00", ".##"      numbers with fixed ("0") and optional ("#") decimals
//   "*1.8+32", "*1"    a transform a·v + b applied to values before they are labelled,
//                      after any number or time pattern ("0.0*1.8+32")
//   dd"-"mm"-"yy hh:nn:ss*0.000694+39633.395833
//                      the time form: the transformed value is a count of days since
//                      1899-12-30 00:00, shown with the date and time tokens d dd m mm mmm
//                      mmmm yy yyyy h hh n nn s ss; text in double quotes (or after a
//                      backslash) and any other character stand for themselves.
// Numbers are written with "." as the decimal point whatever the locale.
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CGraphLabelFormat {
public:
    enum class Kind { Automatic, Decimals, Time };

    CGraphLabelFormat() = default;

    // Reads text into out; FALSE (out unchanged) when the transform after "*" is not
    // a number with an optional signed offset, or its factor is 0 or not finite.
    static BOOL Parse(std::string_view text, CGraphLabelFormat& out);

    Kind GetKind() const { return FormatKind; }
    bool IsTime() const { return FormatKind == Kind::Time; }
    bool HasTransform() const { return Transform; }
    double Scale() const { return Factor; }
    double Offset() const { return Shift; }
    int MinDecimals() const { return MinimumDecimals; }
    int MaxDecimals() const { return MaximumDecimals; }

    // The value labelled for an axis value, and back.
    double ToDisplay(double value) const { return value * Factor + Shift; }
    double FromDisplay(double display) const { return (display - Shift) / Factor; }

    // Label text of an axis value. displayStep is the tick step in label units (0 when
    // unknown): it sets the decimals of an automatic number. "" for a value that is not
    // a finite number or a time outside the calendar.
    std::string Format(double value, double displayStep = 0.0) const;
    // The same for a value already transformed.
    std::string FormatDisplay(double display, double displayStep = 0.0) const;

    // Time form: the text of a time given as 100 ns ticks since 1601-01-01 00:00.
    std::string FormatTicks(std::int64_t ticks) const;

    // Days since 1899-12-30 as ticks since 1601-01-01, rounded to the whole second;
    // FALSE outside about ±20000 years.
    static BOOL DaysToTicks(double days, std::int64_t& ticks);
    static double TicksToDays(std::int64_t ticks);

    // Number text with that many decimals (0 to 15), "." as the point, no "-0".
    static std::string FixedText(double value, int decimals);
    // Decimals a tick step of this size needs (0 to 12).
    static int DecimalsForStep(double step);

private:
    enum class Token { Literal, Year4, Year2, MonthFull, MonthName, Month2, Month1, Day2, Day1,
                       Hour2, Hour1, Minute2, Minute1, Second2, Second1 };
    struct Piece {
        Token Type = Token::Literal;
        std::string Text;
    };

    std::string FormatNumber(double display, double displayStep) const;

    Kind FormatKind = Kind::Automatic;
    bool Transform = false;
    double Factor = 1.0;
    double Shift = 0.0;
    int MinimumDecimals = 0;
    int MaximumDecimals = -1;   // -1: automatic
    std::string Prefix;         // literal text around a number
    std::string Suffix;
    std::vector<Piece> Pieces;  // the time form
};
