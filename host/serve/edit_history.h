// The live preview's edits of its panel file: the text as it would be saved,
// the text the file held when it was last read or saved, and every step of
// the session to undo and redo. Each step keeps the whole text before it (panel
// files are small); the oldest steps make way past kMaxUndoSteps or
// kMaxUndoBytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gh {

inline constexpr size_t kMaxUndoSteps = 1000;
inline constexpr uint64_t kMaxUndoBytes = uint64_t(256) << 20;

class EditHistory {
  public:
    explicit EditHistory(size_t max_steps = kMaxUndoSteps, uint64_t max_bytes = kMaxUndoBytes)
        : max_steps_(max_steps), max_bytes_(max_bytes) {}

    // The file as first read: nothing to undo.
    void start(std::string disk);
    const std::string& text() const { return text_; }
    const std::string& disk() const { return disk_; }
    // Whether the text differs from what the file held.
    bool dirty() const { return text_ != disk_; }

    // A step: the text becomes `text`; what it was can be undone.
    void push(std::string text, std::string label);
    // The file changed on disk while nothing was unsaved: it is the text now,
    // and the text before it one undo away.
    void take_disk(std::string disk);
    bool undo();
    bool redo();
    // The text was written to the file.
    void saved() { disk_ = text_; }

    size_t undo_steps() const { return undo_.size(); }
    size_t redo_steps() const { return redo_.size(); }
    // What the next undo and redo would take back or do again; "" when none.
    std::string undo_label() const { return undo_.empty() ? "" : undo_.back().label; }
    std::string redo_label() const { return redo_.empty() ? "" : redo_.back().label; }
    // Grows with every change of the text.
    uint64_t serial() const { return serial_; }

  private:
    struct Step {
        std::string text;   // the text on the other side of the step
        std::string label;  // what the step did
    };
    void bound();

    size_t max_steps_;
    uint64_t max_bytes_;
    std::string text_, disk_;
    std::vector<Step> undo_, redo_;
    uint64_t serial_ = 0;
};

}  // namespace gh
