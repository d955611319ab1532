// The generator's catalogue: every bitmap it draws, with the path it is
// committed under.
#pragma once

#include "image.h"

#include <string>
#include <vector>

namespace art {

struct Output {
    std::string path;   // relative to the repository root
    int id;             // resource identifier, 0 for panel backgrounds
    Bitmap bitmap;
};

std::vector<Output> tarvo5_bitmaps();
std::vector<Output> tarvo1_bitmaps();
std::vector<Output> panel_bitmaps();
std::vector<Output> all_bitmaps();

// The light grey pointer with its dark hub: Tarvo5 273, and tarvo1 275 / 323.
Bitmap fuel_pointer();

}  // namespace art
