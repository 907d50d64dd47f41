#pragma once

#include "report_engine/DBText.h"

namespace report {

// The sum of a field over the records traversed so far; NULL adds nothing.
// The generator resets it when a generation starts and adds each record of
// its pipeline as the detail band prints it.
class DBCalc : public DBText {
public:
    using DBText::DBText;

    void reset() { sum_ = 0.0; }
    void accumulate(); // adds the pipeline's current value
    double sum() const { return sum_; }

    QString text(const PrepareContext& context) const override;

private:
    double sum_ = 0.0;
};

} // namespace report
