#pragma once
// A value pair of an axis: a name shown as the label at a value ("Open" at 0, "Close" at 1).
#include "graph/control/GraphObject.h"

#include <string>

class CGraphValuePair : public CGraphObject {
public:
    explicit CGraphValuePair(CGraphControl* owner) : CGraphObject(owner) {}

    const std::string& Name() const { return PairName; }
    void SetName(const std::string& name) { PairName = name; Changed(); }
    double Value() const { return PairValue; }
    void SetValue(double value) { PairValue = value; Changed(); }

private:
    std::string PairName;
    double PairValue = 0.0;
};
