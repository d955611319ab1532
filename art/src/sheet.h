#pragma once

#include "art.h"

#include <string>
#include <vector>

namespace art {

// Writes a PNG contact sheet of every bitmap as it is stored (pure black shown
// as a checkerboard), followed by the instruments assembled from their parts.
// With `calibration` each face also carries the ray from its needle's pivot
// through every calibration point.
void write_sheet(const std::vector<Output>& outputs, const std::string& png_path, bool calibration);

}  // namespace art
