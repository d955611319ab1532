// Pictures of a scenario as it runs, so that a drag or a needle's travel can
// be seen: the screen after every line that can change it, and after each
// update of `update N`. A picture the same as the one before is left out.
// They go to a folder (0001.png, 0002.png, ... and frames.txt naming the
// line of each) and/or into one animated PNG.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "draw/apng.h"
#include "panel/panel.h"

namespace gh {

class ScenarioFrames {
  public:
    // Either may be empty. The folder is made if missing.
    ScenarioFrames(std::string frames_dir, std::string apng_path);

    // The screen after scenario line `line` (its text for the index), at
    // night or by day. Nothing is written over one of `inputs` (the
    // scenarios, the panel's files).
    bool capture(const Panel& panel, bool night, int line, const std::string& text,
                 const std::vector<InputFile>& inputs, std::string* error);
    // Writes the animation and the index; *summary says what was written.
    bool finish(const std::vector<InputFile>& inputs, std::string* summary, std::string* error);

  private:
    std::string frames_dir_, apng_path_;
    ApngWriter apng_;
    uint64_t last_hash_ = 0;
    int count_ = 0;
    std::string index_;
    bool folder_made_ = false;
};

}  // namespace gh
