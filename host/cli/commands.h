// The commands of gaugehost. Each takes the arguments after its name and
// returns the process exit code (0 success, 1 failure, 2 usage error).
#pragma once

#include <string>
#include <vector>

namespace gh {

int command_inspect(const std::vector<std::string>& args);
int command_render(const std::vector<std::string>& args);
int command_state(const std::vector<std::string>& args);
int command_run(const std::vector<std::string>& args);
int command_golden(const std::vector<std::string>& args);
int command_vars(const std::vector<std::string>& args);
int command_doc(const std::vector<std::string>& args);
int command_lint(const std::vector<std::string>& args);
int command_serve(const std::vector<std::string>& args);
int command_edit(const std::vector<std::string>& args);

}  // namespace gh
