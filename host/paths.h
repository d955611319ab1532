// Small path helpers shared by the host's parts.
#pragma once

#include <string>

namespace gh {

// The folder part of a path ("." when it has none); '/' and '\' both separate.
std::string folder_of(const std::string& path);
// The last part of a path.
std::string file_name(const std::string& path);
// The folder of the running program.
std::string program_folder();
bool file_exists(const std::string& path);

}  // namespace gh
