/*
 * Takes pictures of a running scenario and skips those that show nothing new. capture() renders
 * the screen, compares its hash with that of the picture kept before, and sends a new one to the
 * folder, the animation or both. Numbered pictures are written at once, while the index and the
 * animation's file wait for finish(), so a run that ends without it leaves neither of the two.
 */
#include "scenario/frames.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "draw/png.h"
#include "draw/render.h"
#include "os/files.h"
#include "describe/describe.h"

namespace gh {
namespace {

// Each picture stays a tenth of a second; the last one a second.
constexpr int kFrameMs = 100;
constexpr int kLastFrameMs = 1000;

std::string frame_name(int n) {
    // Numbers past 9999 just grow longer, and 16 bytes hold even the widest int with ".png".
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    return name;
}

}  // namespace

ScenarioFrames::ScenarioFrames(std::string frames_dir, std::string apng_path)
    : frames_dir_(std::move(frames_dir)), apng_path_(std::move(apng_path)) {}

bool ScenarioFrames::capture(const Panel& panel, bool night, int line, const std::string& text,
                             const std::vector<InputFile>& inputs, std::string* error) {
    if (panel.windows().empty()) return true;  // nothing placed yet
    const Image screen = render_screen(panel, render_options_for(panel, night));
    const uint64_t hash = pixel_hash(screen);
    // last_hash_ means nothing before the first picture, hence the test of count_. Since the
    // comparison is with the last picture alone, a screen seen earlier can come back as a new one.
    if (count_ > 0 && hash == last_hash_) return true;
    last_hash_ = hash;
    ++count_;
    if (!frames_dir_.empty()) {
        if (!folder_made_) {
            std::string prefix;
            std::error_code ec;
            std::filesystem::create_directories(folder_to_list(frames_dir_, &prefix), ec);
            folder_made_ = true;
        }
        if (!write_png(screen, frames_dir_ + "/" + frame_name(count_), error, &inputs)) return false;
        index_ += frame_name(count_) + "  line " + std::to_string(line) + "  " + text + "\n";
    }
    if (!apng_path_.empty() && !apng_.add(screen, kFrameMs, error)) return false;
    return true;
}

bool ScenarioFrames::finish(const std::vector<InputFile>& inputs, std::string* summary, std::string* error) {
    *summary = std::to_string(count_) + " pictures";
    if (!frames_dir_.empty() && count_ > 0) {
        const std::string index_path = frames_dir_ + "/frames.txt";
        if (!write_file_bytes(index_path, index_.data(), index_.size(), error, &inputs)) return false;
        *summary += " in " + frames_dir_;
    }
    if (!apng_path_.empty() && count_ > 0) {
        apng_.set_last_delay(kLastFrameMs);
        if (!apng_.write(apng_path_, error, &inputs)) return false;
        *summary += (frames_dir_.empty() ? " in " : ", and ") + apng_path_;
    }
    return true;
}

}  // namespace gh
