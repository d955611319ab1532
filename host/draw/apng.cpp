/*
 * Turns a run of pictures into one animated PNG. add cuts each frame to what changed, runs that
 * part through encode_png and keeps only its compressed data; bytes rebuilds a file around those
 * pieces, and write stores it. previous_ holds the full picture of the frame accepted last, which
 * the next add compares with, so frames must be added in playing order. bytes changes nothing, so
 * it can be called between adds.
 */
#include "draw/apng.h"

#include <algorithm>
#include <cstdio>

#include "draw/png.h"
#include "os/files.h"

namespace gh {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// PNG stores its numbers highest byte first: 0x01020304 goes out as 01 02 03 04.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the checksum covers type and data but not the length;
// the two are joined first so that one call can sum them.
void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, png_crc32(typed.data(), typed.size()));
}

// IHDR's data and the joined IDAT data of an encoded PNG; false if it is not one.
bool split_png(const std::vector<uint8_t>& png, std::vector<uint8_t>* header, std::vector<uint8_t>* image_data) {
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return false;
    size_t at = 8;
    // A chunk takes 12 bytes beside its data: 4 for the length, 4 for the type and 4 for the
    // checksum.
    while (at + 12 <= png.size()) {
        const uint32_t length = be32(&png[at]);
        // The loop's condition keeps this subtraction from going below zero, whereas adding a huge
        // length to at could wrap where size_t has 32 bits.
        if (length > png.size() - at - 12) return false;
        const uint8_t* type = &png[at + 4];
        const uint8_t* data = &png[at + 8];
        if (std::equal(type, type + 4, "IHDR")) header->assign(data, data + length);
        // An encoder may spread its zlib stream over several IDAT chunks; joined in file order
        // they are one stream again.
        if (std::equal(type, type + 4, "IDAT")) image_data->insert(image_data->end(), data, data + length);
        at += 12 + length;
    }
    return header->size() == 13 && !image_data->empty();
}

Image crop(const Image& img, int x, int y, int w, int h) {
    Image out(w, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) out.at(col, row) = img.at(x + col, y + row);
    return out;
}

}  // namespace

bool ApngWriter::add(const Image& frame, int delay_ms, std::string* error) {
    if (frame.width() == 0 || frame.height() == 0) {
        if (error) *error = "an empty frame";
        return false;
    }
    Frame f;
    f.delay_ms = delay_ms;
    f.width = frame.width();
    f.height = frame.height();
    if (!frames_.empty()) {
        if (frame.width() != previous_.width() || frame.height() != previous_.height()) {
            if (error) *error = "frame " + std::to_string(frames_.size() + 1) + " is " + std::to_string(frame.width()) +
                                "x" + std::to_string(frame.height()) + ", the first " +
                                std::to_string(previous_.width()) + "x" + std::to_string(previous_.height());
            return false;
        }
        // Only the box of changed pixels; a frame without change keeps one pixel.
        int x0 = frame.width(), y0 = frame.height(), x1 = 0, y1 = 0;
        // The box is half open: a single changed pixel at (3, 5) gives x 3 to 4 and y 5 to 6, so 1
        // x 1. With no change x1 stays 0, below x0.
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (!(frame.at(x, y) == previous_.at(x, y))) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
        f.x = x0;
        f.y = y0;
        f.width = x1 - x0;
        f.height = y1 - y0;
    }
    std::vector<uint8_t> header;
    const Image part = frames_.empty() ? frame : crop(frame, f.x, f.y, f.width, f.height);
    if (!split_png(encode_png(part), &header, &f.image_data)) {
        if (error) *error = "the PNG encoder gave no image data";
        return false;
    }
    // Nothing in the writer changes before this point, so a refused frame leaves the animation as
    // it was.
    if (frames_.empty()) header_ = header;
    frames_.push_back(std::move(f));
    previous_ = frame;
    return true;
}

void ApngWriter::set_last_delay(int delay_ms) {
    if (!frames_.empty()) frames_.back().delay_ms = delay_ms;
}

std::vector<uint8_t> ApngWriter::bytes() const {
    std::vector<uint8_t> out;
    if (frames_.empty()) return out;
    out.assign(kSignature, kSignature + 8);
    chunk(out, "IHDR", header_);
    std::vector<uint8_t> actl;
    put32(actl, static_cast<uint32_t>(frames_.size()));
    put32(actl, 0);  // plays forever
    chunk(out, "acTL", actl);
    // One count runs through the fcTL and fdAT chunks together. Three frames give fcTL 0, fcTL 1,
    // fdAT 2, fcTL 3, fdAT 4; the first frame's IDAT takes no number.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        const Frame& f = frames_[i];
        std::vector<uint8_t> fctl;
        put32(fctl, sequence++);
        put32(fctl, static_cast<uint32_t>(f.width));
        put32(fctl, static_cast<uint32_t>(f.height));
        put32(fctl, static_cast<uint32_t>(f.x));
        put32(fctl, static_cast<uint32_t>(f.y));
        // The field has 16 bits: a delay of 70000 is held at 65535 instead of wrapping to 4464.
        put16(fctl, static_cast<uint16_t>(std::min(f.delay_ms, 65535)));
        put16(fctl, 1000);  // the delay in milliseconds
        fctl.push_back(0);  // dispose: none, the next frame is drawn over this one
        fctl.push_back(0);  // blend: source, the frame's pixels replace those below
        chunk(out, "fcTL", fctl);
        // The first frame is a plain IDAT, so a viewer that knows nothing of animation still shows
        // it.
        if (i == 0) {
            chunk(out, "IDAT", f.image_data);
        } else {
            std::vector<uint8_t> fdat;
            put32(fdat, sequence++);
            fdat.insert(fdat.end(), f.image_data.begin(), f.image_data.end());
            chunk(out, "fdAT", fdat);
        }
    }
    chunk(out, "IEND", {});
    return out;
}

bool ApngWriter::write(const std::string& path, std::string* error, const std::vector<InputFile>* inputs) const {
    const std::vector<uint8_t> data = bytes();
    if (data.empty()) {
        if (error) *error = "no frames to write";
        return false;
    }
    return write_file_bytes(path, data.data(), data.size(), error, inputs);
}

}  // namespace gh
