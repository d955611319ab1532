/*
 * Joins folder, stem and suffix into one path; an empty folder gives "".
 */
#include "os/library.h"

#include "base/paths.h"

namespace gh {

std::string native_code_path(const std::string& gau_path, const std::string& dir) {
    if (dir.empty()) return "";
    return dir + "/" + file_stem(gau_path) + kNativeCodeSuffix;
}

}  // namespace gh
