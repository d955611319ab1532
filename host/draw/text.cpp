#include "draw/text.h"

#include "module/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <system_error>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
// stb_truetype's rasteriser uses only float + - * /, sqrt, floor and ceil, all exact in IEEE
// arithmetic, so glyph coverage is the same on every build; its libm calls (pow, cos, acos,
// fmod) are only in the signed-distance-field code, which is not used here.

namespace gh {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf";

// Reads a whole font file.
bool read_font_file(const std::string& path, std::vector<uint8_t>* out) {
    std::optional<std::vector<uint8_t>> bytes = gh::read_file_bytes(path, nullptr);
    if (!bytes || bytes->empty()) return false;
    *out = std::move(*bytes);
    return true;
}

uint16_t be16(const std::vector<uint8_t>& d, size_t at) {
    return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] << 8 | d[at + 1]) : 0;
}
uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return at + 4 <= d.size() ? static_cast<uint32_t>(be16(d, at)) << 16 | be16(d, at + 2) : 0;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Names with name_id (1 family, 2 subfamily, 16 typographic family) of the font at
// font_offset, as ASCII (other characters become '?').
std::vector<std::string> font_names(const std::vector<uint8_t>& d, size_t font_offset, uint16_t name_id) {
    std::vector<std::string> names;
    const uint16_t num_tables = be16(d, font_offset + 4);
    size_t name_table = 0;
    for (uint16_t t = 0; t < num_tables; ++t) {
        const size_t rec = font_offset + 12 + 16u * t;
        if (rec + 16 > d.size()) break;
        if (d[rec] == 'n' && d[rec + 1] == 'a' && d[rec + 2] == 'm' && d[rec + 3] == 'e')
            name_table = be32(d, rec + 8);
    }
    if (name_table == 0) return names;
    const uint16_t count = be16(d, name_table + 2);
    const size_t strings = name_table + be16(d, name_table + 4);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t rec = name_table + 6 + 12u * i;
        const uint16_t platform = be16(d, rec), id = be16(d, rec + 6);
        const size_t len = be16(d, rec + 8), at = strings + be16(d, rec + 10);
        if (id != name_id || at + len > d.size()) continue;
        std::string s;
        if (platform == 0 || platform == 3) {  // UTF-16BE
            for (size_t k = 0; k + 1 < len; k += 2) {
                const uint16_t ch = be16(d, at + k);
                s.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
            }
        } else if (platform == 1) {  // Mac Roman
            for (size_t k = 0; k < len; ++k) s.push_back(d[at + k] < 0x80 ? static_cast<char>(d[at + k]) : '?');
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
    std::string ext = path.substr(dot);
    for (char& c : ext) c = ascii_lower(c);
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Font files under the searched folders, as Unix paths, sorted so that every build sees them
// in the same order.
std::vector<std::string> list_font_files() {
    std::vector<std::string> roots = {"/usr/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        roots.push_back(std::string(home) + "/.fonts");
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

// A face-name match: 2 for the upright normal-weight style, 1 for another style, 0 none.
int match_rank(const std::string& path, const std::string& face_name) {
    std::vector<uint8_t> data;
    if (!read_font_file(path, &data)) return 0;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0) return 0;
    bool family_matches = false;
    for (uint16_t id : {uint16_t{16}, uint16_t{1}})
        for (const std::string& n : font_names(data, static_cast<size_t>(offset), id))
            family_matches = family_matches || iequals(n, face_name);
    if (!family_matches) return 0;
    for (const std::string& n : font_names(data, static_cast<size_t>(offset), 2))
        if (iequals(n, "Regular") || iequals(n, "Book") || iequals(n, "Normal") || iequals(n, "Roman")) return 2;
    return 1;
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

}  // namespace

std::string find_font_file(const std::string& face_name) {
    static std::map<std::string, std::string> cache;
    std::string key = face_name;
    for (char& c : key) c = ascii_lower(c);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;

    std::string best;
    int best_rank = 0;
    if (!face_name.empty()) {
        for (const std::string& path : list_font_files()) {
            const int rank = match_rank(path, face_name);
            if (rank > best_rank) {
                best_rank = rank;
                best = path;
            }
            if (best_rank == 2) break;
        }
    }
    if (best.empty()) {
        std::vector<uint8_t> probe;
        if (read_font_file(kFallbackFont, &probe)) best = kFallbackFont;
    }
    cache.emplace(key, best);
    return best;
}

bool draw_text(Image& dst, int box_x, int box_y, int box_w, int box_h, const std::string& text,
               int hilite_first, int hilite_last, const TextStyle& style) {
    const std::string path = find_font_file(style.font_name);
    const LoadedFont* font = path.empty() ? nullptr : load_font(path);
    if (!font) return false;

    // The box, clipped to the image: nothing is drawn outside it.
    const int clip_x0 = std::max(0, box_x), clip_y0 = std::max(0, box_y);
    const int clip_x1 = std::min(dst.width(), box_x + std::max(0, box_w));
    const int clip_y1 = std::min(dst.height(), box_y + std::max(0, box_h));

    if (style.back.a != 0)
        for (int y = clip_y0; y < clip_y1; ++y)
            for (int x = clip_x0; x < clip_x1; ++x) dst.at(x, y) = style.back;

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

    std::vector<uint8_t> coverage;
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

        int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
        stbtt_GetCodepointBitmapBox(&font->info, cp, scale_f, scale_f, &gx0, &gy0, &gx1, &gy1);
        const int gw = gx1 - gx0, gh = gy1 - gy0;
        if (gw <= 0 || gh <= 0) continue;
        coverage.assign(static_cast<size_t>(gw) * gh, 0);
        stbtt_MakeCodepointBitmap(&font->info, coverage.data(), gw, gh, gw, scale_f, scale_f, cp);

        const bool lit = hilite_first >= 0 && static_cast<int>(i) >= hilite_first &&
                         static_cast<int>(i) <= hilite_last;
        const Rgba colour = lit ? style.hilite : style.fore;
        for (int gy = 0; gy < gh; ++gy) {
            const int y = baseline + gy0 + gy;
            if (y < clip_y0 || y >= clip_y1) continue;
            for (int gx = 0; gx < gw; ++gx) {
                const int x = pen_x + gx0 + gx;
                if (x < clip_x0 || x >= clip_x1) continue;
                const uint8_t cov = coverage[static_cast<size_t>(gy) * gw + gx];
                if (cov) blend_over(dst.at(x, y), Rgba{colour.r, colour.g, colour.b, cov});
            }
        }
    }
    return true;
}

}  // namespace gh
