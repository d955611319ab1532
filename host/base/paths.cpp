/*
 * Splits and joins path text at the last separator of either kind, without asking whether the path
 * exists.
 */
#include "base/paths.h"

namespace gh {

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string parent_folder(const std::string& folder) {
    const std::string last = file_name(folder);
    // "a/" has an empty last part, so nothing can be taken off and it becomes "a//..".
    if (last.empty() || last == "." || last == ".." || folder_of(folder) == folder) return folder + "/..";
    return folder.find_first_of("/\\") == std::string::npos ? "." : folder_of(folder);
}

std::string file_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string file_stem(const std::string& path) {
    std::string name = file_name(path);
    // The last dot alone counts: "a.b.gau" gives "a.b", ".cfg" an empty stem.
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string join_path(const std::string& folder, const std::string& path) {
    // An empty path stays empty instead of becoming the folder.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':')) return path;
    return folder + "/" + path;
}

}  // namespace gh
