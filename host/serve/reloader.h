// The live session's loads of its panel: the modules run from private
// copies, the files the panel was read from are watched, and the last good
// load is kept to come back to.
//
// Copies: the modules (natively also their .so) run from copies in a folder
// of a load's own, so that a file can be built anew, or rewritten in place,
// meanwhile (Windows locks a loaded DLL's file), and a file rewritten or cut
// short in place never changes code that is loaded; messages name the
// user's files, never the copies (user_names). A load whose modules' files
// are as they were when the last good load copied them takes that load's
// folder and its modules as they are loaded: only a module file that
// changed brings fresh copies and fresh loads of every module.
//
// Watching: the panel file (and the files whose alias= led to it), each
// window's background and each module's .gau (natively also its .so); a file
// counts as changed once its size and time look the same on two looks in a
// row, so one still being written waits for the next look.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel.h"
#include "panel/panel_file.h"

namespace gh {

// A file as the watch saw it.
struct FileStamp {
    bool exists = false;  // as a regular file
    int64_t stamp = 0;
    uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(const std::string& path);

class Reloader {
  public:
    explicit Reloader(std::vector<std::string> gauge_dirs);
    ~Reloader();
    Reloader(const Reloader&) = delete;
    Reloader& operator=(const Reloader&) = delete;

    const std::vector<std::string>& gauge_dirs() const { return gauge_dirs_; }

    // A panel of `config` on `screen`, its modules from copies; nullptr with
    // *error (in the user's names) when it does not load. adopt() makes it
    // the good load.
    std::unique_ptr<Panel> load(const PanelConfig& config, const std::optional<ScreenSize>& screen, std::string* error);
    // The last good load's panel again, with the modules it ran, from their
    // copies as they are; nullptr with *error when there is none or it fails.
    std::unique_ptr<Panel> load_last_good(const std::optional<ScreenSize>& screen, std::string* error);
    bool has_last_good() const { return last_good_.has_value(); }
    const PanelConfig& last_good() const { return *last_good_; }

    // The panel of the last load() (or load_last_good()) is shown: it is the
    // good load now, its files are watched and copies no panel runs from go.
    void adopt(const PanelConfig& config, const Panel& panel);
    // No load succeeded: copies made for it go; the files the failed config
    // names are watched too (a background added brings the next try).
    void failed(const PanelConfig& config);

    // Looks at the watched files: true when one changed (and has settled);
    // *module_changed: one of them is a module.
    bool look(bool* module_changed);
    // The file as the session itself wrote it is no change from outside.
    void rewatch(const std::string& path);

    // Text with the copies' paths as the user's files.
    std::string user_names(std::string text) const;

  private:
    struct WatchedFile {
        std::string path;
        bool module = false;  // a .gau or the native build of one
        FileStamp seen;       // as the last load took it
        bool pending = false; // it looked otherwise at the last look,
        FileStamp pending_stamp;  // like this
    };
    // A module of the good load's folder: the user's files as they were
    // copied, and the module as loaded (null: not loaded now).
    struct Kept {
        std::string gau, code;       // the user's .gau, and natively its .so ("": none)
        FileStamp gau_stamp, code_stamp;
        std::string copy;            // the .gau's copy
        std::shared_ptr<Module> module;
    };

    std::unique_ptr<Panel> load_in(const PanelConfig& config, const std::optional<ScreenSize>& screen,
                                   std::string* error, bool last_good);
    void forget_loads_but(const std::string& keep);
    void watch(const PanelConfig& config);

    std::vector<std::string> gauge_dirs_;
    std::string copies_;       // the folder of the loads' copies of the modules
    std::string good_folder_;  // the copies the panel runs from
    std::string load_folder_;  // of the last load
    int loads_ = 0;
    std::vector<std::pair<std::string, std::string>> names_;  // copy, original, of the last load
    std::vector<std::string> modules_;  // the .gau files of the last load
    std::vector<Kept> kept_, load_kept_;  // of the good load, of the last load
    std::optional<PanelConfig> last_good_;
    std::vector<WatchedFile> watched_;
};

}  // namespace gh
