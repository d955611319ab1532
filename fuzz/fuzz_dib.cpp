// The bitmap decoders on any bytes, in both forms (a module's RT_BITMAP data,
// a .bmp file): the check that the loader makes at load and the decoding made
// when a bitmap is first drawn must agree on every input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "module/dib.h"

namespace {

void same_header(const gh::Dib& a, const gh::Dib& b) {
    if (a.width != b.width || a.height != b.height || a.bits_per_pixel != b.bits_per_pixel ||
        a.palette_entries != b.palette_entries || a.bottom_up != b.bottom_up || a.palette != b.palette)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool file_form = data[0] & 1;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::string check_error, decode_error;
    std::optional<gh::Dib> header = file_form ? gh::check_bmp_file(bytes, &check_error)
                                              : gh::check_dib(bytes.data(), bytes.size(), &check_error);
    std::optional<gh::Dib> dib = file_form ? gh::decode_bmp_file(bytes, &decode_error)
                                           : gh::decode_dib(bytes.data(), bytes.size(), &decode_error);
    if (header.has_value() != dib.has_value() || check_error != decode_error) std::abort();
    if (!dib) return 0;
    same_header(*header, *dib);
    if (!header->rgb.empty() || dib->rgb.size() != size_t(dib->width) * size_t(dib->height) * 3) std::abort();
    dib->rgb_at(dib->width - 1, dib->height - 1);
    return 0;
}
