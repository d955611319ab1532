// Text for string elements, rasterised with stb_truetype at integer positions so that every
// build draws the same pixels.
#pragma once

#include <cstdint>
#include <string>

#include "draw/raster.h"

namespace gh {

struct TextStyle {
    std::string font_name;         // face name the element asks for, e.g. "Quartz"
    int weight = 400;
    int char_height = 0;           // pixels: > 0 cell height, < 0 em height, 0 the host
                                   // chooses: the largest height <= 80% of the box at which
                                   // num_chars eights (or the text, if num_chars is 0) fit
    int num_chars = 0;             // declared character count, to size the default font
    Rgba fore{}, back{}, hilite{};  // back with a == 0: box background not painted
    uint32_t draw_text_flags = 0;  // DT_* below
};

constexpr uint32_t kDtCenter = 0x1;
constexpr uint32_t kDtRight = 0x2;
constexpr uint32_t kDtVCenter = 0x4;
constexpr uint32_t kDtBottom = 0x8;
constexpr uint32_t kDtSingleLine = 0x20;

// The faces the host draws with of its own: a string element's text when the face it names
// is not found (fonts-dseg), and the labels of placeholders and overlays (fonts-dejavu-core).
inline constexpr const char* kFallbackFace = "DSEG7 Classic";
inline constexpr const char* kLabelFace = "DejaVu Sans";
inline constexpr const char* kHostFaces[] = {kFallbackFace, kLabelFace};
// The folder beside the program where a release carries the files of those faces.
inline constexpr const char* kProgramFontFolder = "fonts";

// Font file used for a face name: a font of that family name (its upright normal-weight style
// where there is one), else one of kFallbackFace; "" if none at all. Fonts are looked for in
// the program's folder kProgramFontFolder first, then under /usr/share/fonts and ~/.fonts
// (under Wine the same folders through drive Z:) and, on Windows, in %WINDIR%\Fonts. They are
// listed and their name tables read once per run, however many faces are asked for.
std::string find_font_file(const std::string& face_name);

// Draws text in the box (x, y, w, h on dst) placed as DrawText's flags say; characters
// first..last (0-based, inclusive; first < 0: none) in hilite, others in fore. Glyphs are
// antialiased: fore and hilite are blended by glyph coverage (their own a is not used).
// Nothing is drawn outside the box. Text is one line (bytes as Latin-1 code points); the
// weight does not change the outline. Returns false if no font is available.
bool draw_text(Image& dst, int box_x, int box_y, int box_w, int box_h, const std::string& text,
               int hilite_first, int hilite_last, const TextStyle& style);
// The same, drawing only the pixels inside clip.
bool draw_text(Image& dst, int box_x, int box_y, int box_w, int box_h, const std::string& text,
               int hilite_first, int hilite_last, const TextStyle& style, const Rect& clip);

}  // namespace gh
