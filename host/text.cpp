/*
 * Text support that finds no font and draws nothing, returning false.
 */
#include "text.h"

namespace gh {

std::string find_font_file(const std::string&) { return {}; }
bool draw_text(Image&, int, int, int, int, const std::string&, int, int, const TextStyle&) {
    return false;
}

}  // namespace gh
