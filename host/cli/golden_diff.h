// What a changed golden image looks like, for the person who changed it.
//
// Each run with `--diff DIR` keeps the render of every entry whose hash held
// as DIR/known/NAME-HASH.png. When a hash changes, the render kept for the
// list's hash is the expected picture: DIR/NAME.expected.png, the new render
// DIR/NAME.new.png and their difference DIR/NAME.diff.png are written and
// named. Without a kept render (no run saw the list's hash on this machine)
// only the new picture is written, and the report says so.
#pragma once

#include <string>

#include "draw/raster.h"
#include "os/files.h"

namespace gh {

// Keeps DIR/known/NAME-HASH.png unless it is there already. Neither writes
// over one of `inputs`.
bool keep_known_render(const std::string& dir, const std::string& name, const std::string& hash, const Image& image,
                       const std::vector<InputFile>& inputs, std::string* error);

// Writes the pictures of a changed entry; *report has the lines to print.
bool write_golden_difference(const std::string& dir, const std::string& name, const std::string& expected_hash,
                             const Image& image, const std::vector<InputFile>& inputs, std::string* report,
                             std::string* error);

}  // namespace gh
