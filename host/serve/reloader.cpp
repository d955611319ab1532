#include "serve/reloader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/name_match.h"
#include "base/paths.h"
#include "os/files.h"
#include "os/library.h"
#include "os/process.h"

namespace gh {

FileStamp stamp_of(const std::string& path) {
    namespace fs = std::filesystem;
    std::string prefix;
    fs::path p = fs::path(folder_to_list(folder_of(path), &prefix)) / file_name(path);
    std::error_code ec;
    FileStamp s;
    if (!fs::is_regular_file(p, ec)) return s;
    auto time = fs::last_write_time(p, ec);
    if (ec) return s;
    s.exists = true;
    s.stamp = static_cast<int64_t>(time.time_since_epoch().count());
    s.size = static_cast<uint64_t>(fs::file_size(p, ec));
    return s;
}

namespace {

// A private copy of a file, made through a temporary file beside it.
bool copy_file_to(const std::string& from, const std::string& to) {
    std::string ignored;
    auto bytes = read_file_bytes(from, &ignored);
    if (!bytes || !make_folder(folder_of(to), &ignored)) return false;
    return write_file_bytes(to, bytes->data(), bytes->size(), nullptr);
}

// The native build of a module in the folder of native code, its name
// matched case-blind as the folder has it.
std::string native_code_of(const std::string& native_dir, const std::string& gau) {
    return native_dir.empty() ? "" : find_file_nocase(native_dir, file_name(native_code_path(gau, native_dir)));
}

}  // namespace

Reloader::Reloader(std::vector<std::string> gauge_dirs) : gauge_dirs_(std::move(gauge_dirs)) {
    if (gauge_dirs_.empty()) gauge_dirs_ = Panel::default_gauge_dirs();
    namespace fs = std::filesystem;
    std::error_code ec;
    static int sessions = 0;
    fs::path folder = fs::temp_directory_path(ec) /
                      ("gaugehost-serve-" + std::to_string(process_id()) + "-" + std::to_string(++sessions));
    fs::remove_all(folder, ec);
    if (fs::create_directories(folder, ec)) copies_ = folder.string();
}

Reloader::~Reloader() {
    kept_.clear();
    load_kept_.clear();
    if (!copies_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(copies_, ec);
    }
}

std::unique_ptr<Panel> Reloader::load(const PanelConfig& config, const std::optional<ScreenSize>& screen,
                                      std::string* error) {
    return load_in(config, screen, error, false);
}

std::unique_ptr<Panel> Reloader::load_last_good(const std::optional<ScreenSize>& screen, std::string* error) {
    if (!last_good_) return nullptr;
    const PanelConfig config = *last_good_;
    return load_in(config, screen, error, true);
}

std::unique_ptr<Panel> Reloader::load_in(const PanelConfig& config, const std::optional<ScreenSize>& screen,
                                         std::string* error, bool last_good) {
    modules_.clear();
    auto panel = std::make_unique<Panel>();
    for (const std::string& dir : gauge_dirs_) panel->add_gauge_dir(dir);
    panel->set_screen(screen);
    const std::string native = native_module_dir();

    // The modules the panel would load, found the way it finds them. The
    // copy keeps the file's own name and subfolder, so the panel finds it
    // first under the same name; a name that climbs out of its folder ("..")
    // runs from where it is.
    struct Found {
        std::string gau, relative, code;
    };
    std::vector<Found> found;
    std::vector<std::string> names;  // looked up already, each once: a folder's listing is slow
    for (const PanelWindowConfig& w : config.windows)
        for (const GaugePlacement& p : w.gauges) {
            const std::string name = ascii_lower(p.module);
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            auto [path, dir] = panel->module_file(p.module, config.folder);
            if (path.empty() || std::find(modules_.begin(), modules_.end(), path) != modules_.end()) continue;
            modules_.push_back(path);
            std::string relative = path.substr(dir.size() + 1);
            if (copies_.empty() || ("/" + relative + "/").find("/../") != std::string::npos) continue;
            found.push_back({path, relative, native_code_of(native, path)});
        }

    // The good load's folder serves again while every module of it that this
    // load names is as it was copied (the last good load takes it as it is).
    auto kept_of = [&](const Found& f) -> const Kept* {
        for (const Kept& k : kept_)
            if (k.gau == f.gau) return &k;
        return nullptr;
    };
    bool reuse = !good_folder_.empty();
    for (const Found& f : found) {
        if (!reuse || last_good) break;
        const Kept* k = kept_of(f);
        if (k)
            reuse = k->code == f.code && k->gau_stamp == stamp_of(f.gau) && (f.code.empty() || k->code_stamp == stamp_of(f.code));
        else  // a new copy beside the others must not take the place of one of them
            reuse = std::none_of(kept_.begin(), kept_.end(),
                                 [&](const Kept& o) { return o.copy == good_folder_ + "/" + f.relative; });
    }
    std::string folder = reuse ? good_folder_ : "";
    if (!reuse) {
        if (!copies_.empty()) folder = copies_ + "/load-" + std::to_string(++loads_);
        for (Kept& k : kept_) k.module.reset();  // every module is loaded afresh
    }
    const std::string native_copies = folder.empty() || native.empty() ? "" : folder + "/native";

    load_kept_.clear();
    names_.clear();
    for (const Found& f : found) {
        const Kept* old = reuse ? kept_of(f) : nullptr;
        Kept k = old ? *old : Kept{};
        if (!old) {
            k.gau = f.gau;
            k.code = f.code;
            k.copy = folder + "/" + f.relative;
            k.gau_stamp = stamp_of(f.gau);
            copy_file_to(f.gau, k.copy);
            if (!f.code.empty() && !native_copies.empty()) {
                k.code_stamp = stamp_of(f.code);
                copy_file_to(f.code, native_copies + "/" + file_name(f.code));
            }
        }
        names_.push_back({k.copy, f.gau});
        if (!f.code.empty() && !native_copies.empty()) names_.push_back({native_copies + "/" + file_name(f.code), f.code});
        if (k.module) panel->add_module(k.module);
        load_kept_.push_back(std::move(k));
    }
    if (!folder.empty()) {
        names_.push_back({native_copies, native});
        panel->search_first(folder, native_copies);
    }
    if (!panel->load(config, error)) {
        *error = user_names(*error);
        return nullptr;
    }
    // The modules as loaded, for the next load to take again.
    for (Kept& k : load_kept_)
        for (const std::shared_ptr<Module>& m : panel->modules())
            if (!k.module && m->path() == k.copy) k.module = m;
    load_folder_ = folder;
    return panel;
}

void Reloader::adopt(const PanelConfig& config, const Panel&) {
    last_good_ = config;
    good_folder_ = load_folder_;
    kept_ = std::move(load_kept_);
    load_kept_.clear();
    forget_loads_but(good_folder_);
    watch(config);
}

void Reloader::failed(const PanelConfig& config) {
    load_kept_.clear();
    forget_loads_but(good_folder_);
    // Whatever the new file names is watched too: adding a missing
    // background should bring the next try.
    for (const PanelWindowConfig& w : config.windows) {
        if (w.file_path.empty()) continue;
        bool known = false;
        for (const WatchedFile& f : watched_) known = known || f.path == w.file_path;
        if (!known) {
            WatchedFile f;
            f.path = w.file_path;
            f.seen = stamp_of(w.file_path);
            watched_.push_back(f);
        }
    }
}

std::string Reloader::user_names(std::string text) const {
    // The copies by the names of the files they were made from, the longest first.
    for (const auto& [copy, original] : names_) {
        if (copy.empty()) continue;
        for (size_t at = 0; (at = text.find(copy, at)) != std::string::npos; at += original.size())
            text.replace(at, copy.size(), original);
    }
    // A list of the folders searched leaves out the copies' own.
    for (size_t at; !copies_.empty() && (at = text.find(" " + copies_)) != std::string::npos;) {
        size_t end = text.find_first_of(" ),;", at + 1);
        text.erase(at, (end == std::string::npos ? text.size() : end) - at);
    }
    return text;
}

void Reloader::forget_loads_but(const std::string& keep) {
    // Folders of loads that no panel runs from any more.
    if (copies_.empty()) return;
    std::error_code ec;
    std::vector<std::filesystem::path> old;
    for (auto it = std::filesystem::directory_iterator(copies_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->path().string() != keep) old.push_back(it->path());
    for (const auto& path : old) std::filesystem::remove_all(path, ec);
}

void Reloader::watch(const PanelConfig& config) {
    std::vector<WatchedFile> files;
    auto add = [&](const std::string& path, bool module) {
        for (const WatchedFile& f : files)
            if (f.path == path) return;
        // A file already watched keeps the stamp it had before this load, so
        // that a change made while loading still counts.
        for (const WatchedFile& f : watched_)
            if (f.path == path) {
                files.push_back(f);
                return;
            }
        WatchedFile f;
        f.path = path;
        f.module = module;
        f.seen = stamp_of(path);
        files.push_back(f);
    };
    add(config.path, false);
    for (const std::string& alias : config.alias_files) add(alias, false);
    for (const PanelWindowConfig& w : config.windows)
        if (!w.file_path.empty()) add(w.file_path, false);
    for (const std::string& module : modules_) {
        add(module, true);
        if (std::string code = native_code_path(module); !code.empty()) add(code, true);
    }
    watched_ = std::move(files);
}

void Reloader::rewatch(const std::string& path) {
    for (WatchedFile& f : watched_)
        if (f.path == path) {
            f.seen = stamp_of(f.path);
            f.pending = false;
        }
}

bool Reloader::look(bool* module_changed) {
    *module_changed = false;
    bool changed_on_disk = false, settled = true;
    for (WatchedFile& f : watched_) {
        FileStamp s = stamp_of(f.path);
        if (s == f.seen) {
            f.pending = false;
            continue;
        }
        changed_on_disk = true;
        if (!f.pending || !(s == f.pending_stamp)) {
            f.pending = true;
            f.pending_stamp = s;
            settled = false;
        }
    }
    if (!changed_on_disk || !settled) return false;
    for (WatchedFile& f : watched_)
        if (f.pending) {
            *module_changed = *module_changed || f.module;
            f.seen = f.pending_stamp;
            f.pending = false;
        }
    return true;
}

}  // namespace gh
