// Animated PNG: frames of one size, each shown for its delay, played in a
// loop. Built on the PNG encoder: each frame is encoded as a PNG and its
// image data moved into the animation's chunks. A frame is stored as the
// box around the pixels that differ from the frame before it, drawn over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/raster.h"
#include "os/files.h"

namespace gh {

class ApngWriter {
  public:
    // Frames after the first must have the first one's size.
    bool add(const Image& frame, int delay_ms, std::string* error);
    // Changes the delay of the frame added last (to hold the end longer).
    void set_last_delay(int delay_ms);
    int frames() const { return static_cast<int>(frames_.size()); }
    // The whole file; empty without frames.
    std::vector<uint8_t> bytes() const;
    bool write(const std::string& path, std::string* error, const std::vector<InputFile>* inputs = nullptr) const;

  private:
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
        int delay_ms = 0;
        std::vector<uint8_t> image_data;  // zlib stream of the frame's rows
    };
    std::vector<Frame> frames_;
    std::vector<uint8_t> header_;  // IHDR's data, from the first frame
    Image previous_;
};


}  // namespace gh
