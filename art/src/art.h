// The generator's catalogue: every bitmap it draws, with the path it is
// committed under.
#pragma once

#include "bitmap_table.h"
#include "image.h"

#include <span>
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

// The committed path of bitmap `id` of a module's list (its <module>_bitmaps.h):
// "tarvo5/bitmaps/261.bmp"; throws for an id that the list does not hold.
std::string listed_path(const char* module, std::span<const BitmapRow> rows, int id);
// Throws unless `outputs` draw every row of the list once, in its order.
void check_as_listed(const std::vector<Output>& outputs, std::span<const BitmapRow> rows, const char* module);

// The light grey pointer with its dark hub: Tarvo5 273, and tarvo1 275 / 323.
Bitmap fuel_pointer();

}  // namespace art
