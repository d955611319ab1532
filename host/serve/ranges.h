// The range over which the live preview's side panel offers each host
// variable: from below a dial's first mark to past its last, in the unit the
// host delivers, and the slider's step.
#pragma once

#include <vector>

namespace gh {

struct VariableRange {
    int token;
    double low, high, step;
};

const std::vector<VariableRange>& variable_ranges();
// The row of a token; for a token without one, 0 to 100 in any step.
VariableRange variable_range(int token);

}  // namespace gh
