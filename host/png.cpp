/*
 * Reports each PNG write as failed and encodes to no bytes.
 */
#include "png.h"

namespace gh {

bool write_png(const Image&, const std::string&, std::string* error) {
    if (error) *error = "not implemented";
    return false;
}
std::vector<uint8_t> encode_png(const Image&) { return {}; }

}  // namespace gh
