// The commands of gaugehost. Each takes the arguments after its name and
// returns the process exit code (0 success, 1 failure, 2 usage error).
#pragma once

#include <string>
#include <vector>

namespace gh {

int command_inspect(const std::vector<std::string>& args);

}  // namespace gh
