#include "draw/text.h"

#include "os/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
// stb_truetype's rasteriser uses only float + - * /, sqrt, floor and ceil, all exact in IEEE
// arithmetic, so glyph coverage is the same on every build; its libm calls (pow, cos, acos,
// fmod) are only in the signed-distance-field code, which is not used here.

namespace gh {
namespace {

// Reads a whole font file.
bool read_font_file(const std::string& path, std::vector<uint8_t>* out) {
    std::optional<std::vector<uint8_t>> bytes = gh::read_file_bytes(path, nullptr);
    if (!bytes || bytes->empty()) return false;
    *out = std::move(*bytes);
    return true;
}

// size bytes of an open file from offset `at`; false if the file is shorter.
bool read_at(std::FILE* file, uint64_t at, size_t size, std::vector<uint8_t>* out) {
    out->resize(size);
    if (at > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
        return false;
    return std::fread(out->data(), 1, size, file) == size;
}

uint16_t be16(const std::vector<uint8_t>& d, size_t at) {
    return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] << 8 | d[at + 1]) : 0;
}
uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return at + 4 <= d.size() ? static_cast<uint32_t>(be16(d, at)) << 16 | be16(d, at + 2) : 0;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}

// Names with name_id (1 family, 2 subfamily, 16 typographic family) in a font's name
// table, as ASCII (other characters become '?').
std::vector<std::string> font_names(const std::vector<uint8_t>& table, uint16_t name_id) {
    std::vector<std::string> names;
    const uint16_t count = be16(table, 2);
    const size_t strings = be16(table, 4);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t rec = 6 + 12u * i;
        const uint16_t platform = be16(table, rec), id = be16(table, rec + 6);
        const size_t len = be16(table, rec + 8), at = strings + be16(table, rec + 10);
        if (id != name_id || at + len > table.size()) continue;
        std::string s;
        if (platform == 0 || platform == 3) {  // UTF-16BE
            for (size_t k = 0; k + 1 < len; k += 2) {
                const uint16_t ch = be16(table, at + k);
                s.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
            }
        } else if (platform == 1) {  // Mac Roman
            for (size_t k = 0; k < len; ++k)
                s.push_back(table[at + k] < 0x80 ? static_cast<char>(table[at + k]) : '?');
        } else {
            continue;
        }
        names.push_back(s);
    }
    return names;
}

bool has_font_extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = lower(path.substr(dot));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Font files under the folders, as Unix paths where they are reached through drive Z:, sorted
// so that every build sees them in the same order.
std::vector<std::string> font_files_under(const std::vector<std::string>& roots) {
    std::vector<std::string> files;
    for (const std::string& root : roots) {
        std::string prefix;  // what is stripped from the found paths to give Unix paths
        std::error_code ec;
        std::filesystem::path dir = folder_to_list(root, &prefix);
        if (!std::filesystem::is_directory(dir, ec)) continue;
        std::filesystem::recursive_directory_iterator it(
            dir, std::filesystem::directory_options::skip_permission_denied, ec);
        for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string p = it->path().generic_string();
            std::replace(p.begin(), p.end(), '\\', '/');
            if (!prefix.empty() && p.compare(0, prefix.size(), prefix) == 0) p.erase(0, prefix.size());
            if (has_font_extension(p)) files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The fonts a release carries beside the program come first, then the system's.
std::vector<std::string> list_font_files() {
    std::vector<std::string> files = font_files_under({program_folder() + "/" + kProgramFontFolder});
    std::vector<std::string> system_roots = {"/usr/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        system_roots.push_back(std::string(home) + "/.fonts");
    if (const char* windows = std::getenv("WINDIR"); windows && *windows)
        system_roots.push_back(std::string(windows) + "/Fonts");
    for (std::string& path : font_files_under(system_roots)) files.push_back(std::move(path));
    return files;
}

// What a face-name search needs of one font file: its family names (lower case) and
// whether it is the upright normal-weight style.
struct FontFace {
    std::string path;
    std::vector<std::string> families;
    bool regular = false;
};

// Reads only the file's table directory and its name table, not the outlines: the first
// bytes, which hold the directory of any usual font, in one read, and the name table in
// another.
std::optional<FontFace> read_font_face(const std::string& path) {
    std::FILE* file = open_file(path, "rb");
    if (!file) return std::nullopt;
    std::setvbuf(file, nullptr, _IONBF, 0);  // each read is one read of the file, nothing more
    std::optional<FontFace> face;
    constexpr size_t kFirstBytes = 4096;
    std::vector<uint8_t> first(kFirstBytes), directory, table;
    first.resize(std::fread(first.data(), 1, first.size(), file));
    // size bytes from `at`: from the first bytes where they hold them, else read.
    auto bytes_at = [&](uint64_t at, size_t size, std::vector<uint8_t>* out) {
        if (at + size <= first.size()) {
            out->assign(first.begin() + static_cast<ptrdiff_t>(at), first.begin() + static_cast<ptrdiff_t>(at + size));
            return true;
        }
        return read_at(file, at, size, out);
    };
    std::vector<uint8_t> head;
    if (bytes_at(0, 16, &head)) {
        const int offset = stbtt_GetFontOffsetForIndex(head.data(), 0);
        std::vector<uint8_t> count;
        if (offset >= 0 && bytes_at(static_cast<uint64_t>(offset) + 4, 2, &count)) {
            const size_t tables = be16(count, 0);
            if (bytes_at(static_cast<uint64_t>(offset) + 12, 16 * tables, &directory)) {
                for (size_t t = 0; t < tables; ++t) {
                    const size_t rec = 16 * t;
                    if (std::memcmp(&directory[rec], "name", 4) != 0) continue;
                    if (!bytes_at(be32(directory, rec + 8), be32(directory, rec + 12), &table)) table.clear();
                    break;
                }
            }
        }
    }
    std::fclose(file);
    if (table.empty()) return face;
    face.emplace();
    face->path = path;
    for (uint16_t id : {uint16_t{16}, uint16_t{1}})
        for (const std::string& n : font_names(table, id)) face->families.push_back(lower(n));
    for (const std::string& n : font_names(table, 2)) {
        const std::string style = lower(n);
        face->regular = face->regular || style == "regular" || style == "book" || style == "normal" || style == "roman";
    }
    return face;
}

// The fonts found, read once per run, whatever faces are asked for.
const std::vector<FontFace>& system_fonts() {
    static const std::vector<FontFace> faces = [] {
        std::vector<FontFace> found;
        for (const std::string& path : list_font_files())
            if (std::optional<FontFace> face = read_font_face(path)) found.push_back(std::move(*face));
        return found;
    }();
    return faces;
}

struct LoadedFont {
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;
};

// Loaded once per path; nullptr if the file cannot be used.
const LoadedFont* load_font(const std::string& path) {
    static std::map<std::string, std::unique_ptr<LoadedFont>> cache;
    auto found = cache.find(path);
    if (found != cache.end()) return found->second.get();
    auto font = std::make_unique<LoadedFont>();
    bool ok = read_font_file(path, &font->data);
    if (ok) {
        const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
        ok = offset >= 0 && stbtt_InitFont(&font->info, font->data.data(), offset) != 0;
    }
    if (ok) stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->line_gap);
    if (!ok || font->ascent - font->descent <= 0) font.reset();
    return cache.emplace(path, std::move(font)).first->second.get();
}

int codepoint_of(char c) { return static_cast<unsigned char>(c); }  // Latin-1

// A glyph's coverage at one scale, as stb_truetype rasterises it.
struct Glyph {
    int x0 = 0, y0 = 0, width = 0, height = 0;  // its box relative to the pen on the baseline
    std::vector<uint8_t> coverage;
};

// Made once per font, scale and code point: the same bytes every time, so a text drawn again
// costs no rasterising.
const Glyph& glyph_of(const LoadedFont& font, float scale, int cp) {
    using Key = std::tuple<const LoadedFont*, float, int>;
    static std::map<Key, Glyph> cache;
    constexpr size_t kMostGlyphs = 4096;
    const Key key{&font, scale, cp};
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    if (cache.size() >= kMostGlyphs) cache.clear();
    Glyph g;
    int gx1 = 0, gy1 = 0;
    stbtt_GetCodepointBitmapBox(&font.info, cp, scale, scale, &g.x0, &g.y0, &gx1, &gy1);
    g.width = gx1 - g.x0;
    g.height = gy1 - g.y0;
    if (g.width > 0 && g.height > 0) {
        g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
        stbtt_MakeCodepointBitmap(&font.info, g.coverage.data(), g.width, g.height, g.width, scale, scale, cp);
    }
    return cache.emplace(key, std::move(g)).first->second;
}

// Advance of the text in font units, kerning included.
int advance_units(const LoadedFont& font, const std::string& text) {
    int units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font.info, codepoint_of(text[i]), &advance, &bearing);
        units += advance;
        if (i + 1 < text.size())
            units += stbtt_GetCodepointKernAdvance(&font.info, codepoint_of(text[i]), codepoint_of(text[i + 1]));
    }
    return units;
}

double pixels(int units, double scale) { return std::floor(units * scale + 0.5); }

// Scale for a char_height of 0: the largest whole pixel height at most 80% of the box at which
// the text (or num_chars eights) fits the box's width.
double default_scale(const LoadedFont& font, const std::string& text, int num_chars, int box_w, int box_h) {
    const int width_units = num_chars > 0 ? advance_units(font, std::string(static_cast<size_t>(num_chars), '8'))
                                          : advance_units(font, text);
    for (int px = std::max(1, box_h * 4 / 5); px > 1; --px) {
        const double scale = stbtt_ScaleForPixelHeight(&font.info, static_cast<float>(px));
        if (pixels(width_units, scale) <= box_w) return scale;
    }
    return stbtt_ScaleForPixelHeight(&font.info, 1.0f);
}

// The font caches are shared by every drawing thread: they are used under one lock.
std::mutex& font_lock() {
    static std::mutex lock;
    return lock;
}

// The file of a family (lower case): the upright normal-weight style where there is one,
// else its first other style; "" when no font has that family name.
std::string font_of_family(const std::string& family) {
    std::string best;
    if (family.empty()) return best;
    for (const FontFace& face : system_fonts()) {
        if (std::find(face.families.begin(), face.families.end(), family) == face.families.end()) continue;
        if (face.regular) return face.path;
        if (best.empty()) best = face.path;
    }
    return best;
}

const std::string& find_font_file_locked(const std::string& face_name) {
    static std::map<std::string, std::string, std::less<>> cache;
    static std::string key;  // kept (under the lock), so that a lookup allocates nothing
    key.assign(face_name);
    for (char& c : key) c = ascii_lower(c);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;

    std::string best = font_of_family(key);
    if (best.empty()) best = font_of_family(lower(kFallbackFace));
    return cache.emplace(key, best).first->second;
}

}  // namespace

std::string find_font_file(const std::string& face_name) {
    std::lock_guard<std::mutex> lock(font_lock());
    return find_font_file_locked(face_name);
}

bool draw_text(Image& dst, int box_x, int box_y, int box_w, int box_h, const std::string& text,
               int hilite_first, int hilite_last, const TextStyle& style) {
    return draw_text(dst, box_x, box_y, box_w, box_h, text, hilite_first, hilite_last, style, dst.rect());
}

bool draw_text(Image& dst, int box_x, int box_y, int box_w, int box_h, const std::string& text,
               int hilite_first, int hilite_last, const TextStyle& style, const Rect& clip) {
    std::lock_guard<std::mutex> lock(font_lock());
    const std::string& path = find_font_file_locked(style.font_name);
    const LoadedFont* font = path.empty() ? nullptr : load_font(path);
    if (!font) return false;

    // The box, clipped to the image: nothing is drawn outside it.
    const Rect area = Rect::at(box_x, box_y, std::max(0, box_w), std::max(0, box_h)).intersect(dst.rect()).intersect(clip);
    if (area.empty()) return true;

    if (style.back.a != 0) fill(dst, area, style.back);

    // Positive char_height: cell height in pixels; negative: em height (as a Windows LOGFONT).
    double scale = 0.0;
    if (style.char_height > 0)
        scale = stbtt_ScaleForPixelHeight(&font->info, static_cast<float>(style.char_height));
    else if (style.char_height < 0)
        scale = stbtt_ScaleForMappingEmToPixels(&font->info, static_cast<float>(-style.char_height));
    else
        scale = default_scale(*font, text, style.num_chars, box_w, box_h);
    // Bounded so that a wild char_height cannot ask for glyph bitmaps of any size.
    const double max_scale = stbtt_ScaleForPixelHeight(&font->info, 4096.0f);
    if (!(scale <= max_scale)) scale = max_scale;
    const float scale_f = static_cast<float>(scale);  // exact: scale came from a float

    const int text_w = static_cast<int>(pixels(advance_units(*font, text), scale));
    const int line_h = static_cast<int>(pixels(font->ascent - font->descent, scale));
    int left = box_x;
    if (style.draw_text_flags & kDtCenter)
        left = box_x + (box_w - text_w) / 2;
    else if (style.draw_text_flags & kDtRight)
        left = box_x + box_w - text_w;
    int top = box_y;
    if (style.draw_text_flags & kDtVCenter)
        top = box_y + (box_h - line_h) / 2;
    else if (style.draw_text_flags & kDtBottom)
        top = box_y + box_h - line_h;
    const int baseline = top + static_cast<int>(pixels(font->ascent, scale));

    int pen_units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cp = codepoint_of(text[i]);
        const int pen_x = left + static_cast<int>(pixels(pen_units, scale));
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font->info, cp, &advance, &bearing);
        pen_units += advance;
        if (i + 1 < text.size())
            pen_units += stbtt_GetCodepointKernAdvance(&font->info, cp, codepoint_of(text[i + 1]));
        if (cp < 0x20) continue;

        const Glyph& g = glyph_of(*font, scale_f, cp);
        if (g.width <= 0 || g.height <= 0) continue;
        const Rect ink = Rect::at(pen_x + g.x0, baseline + g.y0, g.width, g.height).intersect(area);
        if (ink.empty()) continue;

        const bool lit = hilite_first >= 0 && static_cast<int>(i) >= hilite_first &&
                         static_cast<int>(i) <= hilite_last;
        const Rgba colour = lit ? style.hilite : style.fore;
        for (int y = ink.y0; y < ink.y1; ++y) {
            const uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - baseline - g.y0) * g.width +
                                 (ink.x0 - pen_x - g.x0);
            Rgba* out = dst.row(y) + ink.x0;
            for (int x = ink.x0; x < ink.x1; ++x, ++cov, ++out)
                if (*cov) blend_over(*out, Rgba{colour.r, colour.g, colour.b, *cov});
        }
    }
    return true;
}

}  // namespace gh
