// Files as the host uses them, on every system: what the systems share is in
// files.cpp, each system's calls in files_posix.cpp and files_win32.cpp.
//
// Under Wine a Unix path ("/usr/share/...") names a file only through drive
// Z:. Every function here first takes a path as it is given, and under Win32
// then tries its Z: form, so callers pass Unix paths on both builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace gh {

// The name under which the system opens `path`: under Win32 a Unix path that
// names nothing as it is becomes its Z: form; elsewhere the path as given.
std::string system_path(const std::string& path);
std::FILE* open_file(const std::string& path, const char* mode);
// Moves an open file to a byte offset past 2 GB as well (false when it cannot).
bool seek_file(std::FILE* file, uint64_t offset);
// A file to read, only when it is a regular file: a folder, a FIFO (which
// would wait for a writer) or a device is refused with "PATH: not a regular
// file" in *error, as is one that cannot be opened ("PATH: cannot open: ...").
std::FILE* open_regular_file(const std::string& path, std::string* error);
// A whole regular file (open_regular_file), up to max_bytes: a larger file is
// refused with "PATH: larger than N bytes".
inline constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;
std::optional<std::vector<uint8_t>> read_file_bytes(const std::string& path, std::string* error,
                                                    uint64_t max_bytes = kMaxFileBytes);
bool file_exists(const std::string& path);  // anything by that name: a file, a folder, a FIFO
// How a writer treats what stands at its target. A link is followed: the
// file it names is written and the link stays. The new file takes the mode
// (and, where the process may, the owner) of `mode_of`, or of the target
// where that is "", else the usual mode of a new file. A target that nobody
// may write is refused ("PATH is read-only; it is left as it is") unless
// over_read_only.
struct WriteRules {
    std::string mode_of;
    bool over_read_only = false;
};
// Writes the whole file through a temporary file beside it, renamed over the
// target only once every byte is written and closed, so that an interrupted
// or failed write leaves the old file as it was: false, with "cannot open
// PATH for writing" or "cannot write PATH" in *error (where given), when any
// of it fails, the temporary file then removed. With `inputs`, a path that is
// one of them is refused ("PATH is the panel file that this command reads;
// it is left as it is"), the file untouched.
struct InputFile;
bool write_file_bytes(const std::string& path, const void* data, size_t size, std::string* error,
                      const std::vector<InputFile>* inputs = nullptr, const WriteRules& rules = {});
// How many earlier backups stay beside PATH.bak: PATH.bak.1 (the newest) to PATH.bak.9.
inline constexpr int kKeptEarlierBackups = 9;
// Keeps `size` bytes (the file as it was) as PATH.bak, written as write_file_bytes
// writes; an earlier PATH.bak moves to PATH.bak.1 and the older ones up, the
// oldest past kKeptEarlierBackups going. False with *error when any of it fails.
bool write_backup(const std::string& path, const void* data, size_t size, std::string* error,
                  const WriteRules& rules = {});
// A file written piece by piece the same way: open() makes the temporary
// file, commit() renames it over the target once every byte is written and
// closed. A writer that ends without a successful commit() removes its
// temporary file, and the old file stays as it was.
//
// The temporary file is made anew under a name no one can guess
// (TARGET.tmp-PID-RANDOM), never through a link planted there; what a writer
// killed part-way left beside the target under such a name is removed by the
// next one.
class FileWriter {
  public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // False, with "cannot open PATH for writing" (or the refusal of a
    // read-only file) in *error, when the temporary file cannot be made.
    bool open(const std::string& path, std::string* error, const WriteRules& rules = {});
    // False once any write has failed (commit() then fails too).
    bool write(const void* data, size_t size);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // False, with "cannot write PATH" in *error, when any of it failed.
    bool commit(std::string* error);

  private:
    void discard();
    std::string path_, target_, temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};
// What stands at a path a writer replaces (links followed): whether it is
// there, whether anyone may write it, and how many names it has.
struct FileFacts {
    bool exists = false;
    bool read_only = false;
    unsigned long names = 0;
};
FileFacts file_facts(const std::string& path);
// "PATH has N names (hard links): the others keep the old text", or "".
std::string hard_link_warning(const std::string& path);
// The file that `path` names once its links are followed (the path itself
// where it is no link).
std::string link_target(const std::string& path);
// Makes a new file to write, never one that is there already nor through a
// link, with the mode (and owner where the process may) of `like` where that
// is there: nullptr when it cannot be made.
std::FILE* create_new_file(const std::string& path, const std::string& like);
// Puts `from` in the place of `to`, replacing it in one step where it exists.
bool replace_file(const std::string& from, const std::string& to);
// Removes a file; false when it could not be removed (or was not there).
bool remove_file(const std::string& path);
// The folder and every folder above it that is missing: false, with "cannot
// make the folder DIR" in *error, when it is not a folder after.
bool make_folder(const std::string& dir, std::string* error);
// The name under which a folder can be listed (with std::filesystem):
// the folder as given, or its Z: form; *prefix is what was put in front.
std::string folder_to_list(const std::string& folder, std::string* prefix);
// The file that `relative` ('/' or '\' between its parts) names under
// `folder`, found as Windows finds it: each part matched without regard to the
// case of ASCII letters, and spelt as the folder lists it (its own spelling
// first where two differ only in case). "" when there is none. Both builds
// list the folders themselves, so both find the same file by the same name.
std::string find_file_nocase(const std::string& folder, const std::string& relative);
// The same lookups with each folder listed once while this lives: for the many names one
// load looks up in the same few folders (what is added to a folder meanwhile is not seen).
class FolderListings {
  public:
    std::string find_file_nocase(const std::string& folder, const std::string& relative);

  private:
    struct Entry {
        std::string name;
        bool regular = false, directory = false;
    };
    const std::vector<Entry>& listing(const std::string& folder);
    std::vector<std::pair<std::string, std::vector<Entry>>> folders_;
};
// Where `path` leads once its links are followed (the file's own, and any
// folder's on the way), when that lies outside `folder` (its links followed
// too): "" when inside, or when either cannot be followed (a missing file is
// reported where it is read).
std::string outside_folder(const std::string& path, const std::string& folder);
// Whether `path`, as written (no link followed), lies in `folder`.
bool names_inside(const std::string& path, const std::string& folder);
// The names of a folder's files that end in `extension` (".gau"), letter case
// aside, sorted; none when it cannot be listed.
std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension);

// The names of a folder's folders (a link to one among them), sorted; none
// when it cannot be listed.
std::vector<std::string> subfolders(const std::string& folder);
// The folder of the running program (node: that of gaugehost.js; the page:
// the root of its file system).
std::string program_folder();
// Standard output written byte for byte: no CR LF translation on Windows.
void binary_stdout();
// Standard output handed on line by line (on Windows, where the C runtime has
// no line buffering, at every write), so that it keeps its order with
// standard error when both go to one place.
void stdout_by_lines();

// Whether two paths name one file, however they are spelt (links, letter
// case, "a/../b"); false when either is not there.
bool same_file(const std::string& a, const std::string& b);
// A file a command reads, and what it is to the command ("the panel file").
struct InputFile {
    std::string path;
    std::string what;
};
// What `output` is among the inputs ("the panel file"); "" when it is none of
// them. A command refuses to write over one of its own inputs.
std::string output_clash(const std::string& output, const std::vector<InputFile>& inputs);

}  // namespace gh
