#pragma once
// Tick steps and tick marks of the graph's axes: numbers step by 1, 2 or 5 times a power
// of ten; times by whole seconds, minutes, hours or days, placed on round clock times.
#include <cstddef>
#include <string>
#include <vector>

class CGraphAxis;

struct GraphTick {
    double Position = 0.0;   // in axis units
    std::string Label;       // empty for a minor tick
};

struct GraphAxisTicks {
    std::vector<GraphTick> Major;   // labelled ticks, value pairs included
    std::vector<double> Minor;      // positions of the minor ticks
};

class CGraphScale {
public:
    // The smallest 1, 2 or 5 × 10^k at least rough; 1 for a rough step that is not a
    // positive finite number.
    static double NiceStep(double rough);
    // A clock step at least rough seconds: 1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min;
    // 1, 2, 3, 6, 12 h; 1, 2, 7, 14 days; then 1, 2 or 5 × 10^k days from 20 days on.
    static double TimeStepSeconds(double rough);
    // Multiples of step within [lo, hi] (at most maxCount of them).
    static std::vector<double> StepValues(double lo, double hi, double step, std::size_t maxCount);

    // The ticks of an axis with at most about maxTicks labelled numeric or time ticks
    // over its range; value pairs add a labelled tick at their value.
    static GraphAxisTicks AxisTicks(const CGraphAxis& axis, int maxTicks);
};
