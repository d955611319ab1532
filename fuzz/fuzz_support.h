// What the fuzz targets that run gauges share: the two modules, loaded once
// for the whole run (the native builds beside the target, bitmaps from the
// 32-bit build's .gau files), and a folder of their own to work in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/module_loader.h"

namespace fuzz {

// Tarvo5 and tarvo1; the process stops when either cannot be loaded.
const std::vector<std::shared_ptr<gh::Module>>& modules();
// The folder of the .gau files.
std::string gauge_dir();
// A folder for this target's files (created): BINARY_DIR/fuzz-work/NAME, or
// $TARVO_FUZZ_WORK/NAME where parallel runs each set a folder of their own.
std::string work_dir(const std::string& name);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace fuzz
