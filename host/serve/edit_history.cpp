/*
 * Keeps the session's text and two stacks of whole-text steps. Undo and redo mirror each other:
 * each pops a step from one stack, puts the current text on the other under the same label, and
 * makes the step's text current. A push empties the redo stack before bound() trims the undo
 * stack.
 */
#include "serve/edit_history.h"

#include <utility>

namespace gh {

void EditHistory::start(std::string disk) {
    disk_ = disk;
    text_ = std::move(disk);
    undo_.clear();
    redo_.clear();
    ++serial_;
}

void EditHistory::push(std::string text, std::string label) {
    undo_.push_back({std::move(text_), std::move(label)});
    text_ = std::move(text);
    redo_.clear();
    ++serial_;
    bound();
}

void EditHistory::take_disk(std::string disk) {
    disk_ = disk;
    push(std::move(disk), "the file as it changed on disk");
}

bool EditHistory::undo() {
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back({std::move(text_), step.label});
    text_ = std::move(step.text);
    ++serial_;
    return true;
}

bool EditHistory::redo() {
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back({std::move(text_), step.label});
    text_ = std::move(step.text);
    ++serial_;
    return true;
}

void EditHistory::bound() {
    uint64_t bytes = 0;
    for (const Step& s : undo_) bytes += s.text.size();
    size_t drop = 0;
    // With max_steps_ at 3 and four small steps, 4 - 0 > 3 drops the oldest and 4 - 1 > 3 ends the
    // loop.
    while (drop < undo_.size() && (undo_.size() - drop > max_steps_ || bytes > max_bytes_)) {
        bytes -= undo_[drop].text.size();
        ++drop;
    }
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace gh
