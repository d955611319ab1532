// Path text: '/' and '\' both separate, so panel files written on Windows
// read the same everywhere. Nothing here touches the file system.
#pragma once

#include <string>

namespace gh {

// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path);
// The folder that holds `folder`: its last part taken off where it is a name,
// else "/.." added ("a/b" -> "a", "." -> "./..", "a/.." -> "a/../..").
std::string parent_folder(const std::string& folder);
// The last part of a path.
std::string file_name(const std::string& path);
// The last part without its extension: "Tarvo5" for "build/Tarvo5.gau".
std::string file_stem(const std::string& path);
// `path` read from `folder`: an absolute path ("/x", "\x", "C:...") stands as it is.
std::string join_path(const std::string& folder, const std::string& path);

}  // namespace gh
