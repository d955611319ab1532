// gaugehost.exe: modules are the DLLs themselves, loaded with LoadLibrary,
// their bitmaps and version found through the resource API.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "module/pe_file.h"
#include "module/platform.h"

namespace gh {
namespace {

bool is_unix_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Wine maps the Unix root to drive Z:, so a Unix path still names the file.
std::string windows_path(const std::string& path) {
    // The path as given is tried first, because on Windows "/tmp/a.gau" can name a file on the
    // current drive. Only when nothing is there does it become "Z:/tmp/a.gau", which may not exist
    // either; the caller's own open then fails.
    if (is_unix_path(path) && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "Z:" + path;
    return path;
}

// The state that the enumeration callbacks share, passed through their LONG_PTR parameter. `over`
// is what tells a walk stopped by the budget from one that reached its end.
struct ResourceWalk {
    std::vector<RawResource>* out;
    uint64_t bytes_left;  // resources that share their data count once per entry
    bool over = false;
};

// Copies a resource's data, while the walk's budget lasts.
bool take_data(ResourceWalk* walk, const uint8_t* data, DWORD size, RawResource* r) {
    // A resource that cannot be loaded is no error here: its entry is kept with empty data and
    // costs nothing.
    if (!data) return true;
    // Compared before the subtraction, so bytes_left cannot wrap. With 100 bytes left, an entry of
    // 60 leaves 40; a second one of 60 sets `over` and copies nothing.
    if (size > walk->bytes_left) {
        walk->over = true;
        return false;
    }
    walk->bytes_left -= size;
    r->data.assign(data, data + size);
    return true;
}

// Runs once for each language of a bitmap. A numeric resource id travels in the pointer value
// itself, so type and name are cast back to numbers and never read as strings.
BOOL CALLBACK on_language(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
    auto* walk = reinterpret_cast<ResourceWalk*>(param);
    RawResource r;
    r.type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(type));
    r.id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    r.language = language;
    HRSRC found = FindResourceExA(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    // FALSE ends the enumeration of languages, and on_name passes that result on to end the
    // enumeration of names too.
    if (!take_data(walk, data, found ? SizeofResource(module, found) : 0, &r)) return FALSE;
    walk->out->push_back(std::move(r));
    return TRUE;
}

BOOL CALLBACK on_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    if (!IS_INTRESOURCE(name)) return TRUE;  // only numeric ids are bitmaps of a gauge
    return EnumResourceLanguagesA(module, type, name, on_language, param);
}

}  // namespace

// The name as given is tried first in every mode, and drive Z: only after it fails, so errno on
// failure belongs to the last attempt.
std::FILE* open_file(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f && is_unix_path(path)) f = std::fopen(("Z:" + path).c_str(), mode);
    return f;
}

std::FILE* open_regular_file(const std::string& path, std::string* error) {
    std::error_code ec;
    std::string name = path;
    if (is_unix_path(path) && !std::filesystem::exists(path, ec)) name = "Z:" + path;
    auto status = std::filesystem::status(name, ec);
    // A missing file, or one whose status cannot be read, passes this test so that fopen can fail
    // on it and give the reason.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = path + ": not a regular file";
        return nullptr;
    }
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) *error = path + ": cannot open: " + std::strerror(errno);
    return f;
}

// `prefix` receives exactly what was put in front of the folder, so names listed under it can be
// turned back: "/data" may become "Z:/data", with prefix "Z:".
std::string folder_to_list(const std::string& folder, std::string* prefix) {
    prefix->clear();
    std::error_code ec;
    if (is_unix_path(folder) && !std::filesystem::is_directory(folder, ec)) {
        *prefix = "Z:";
        return "Z:" + folder;
    }
    return folder;
}

std::string program_folder() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // When the path does not fit, the call returns the buffer's size, so n equal to that size
    // means a cut path and counts as unknown.
    if (n == 0 || n >= sizeof buffer) return ".";
    return folder_of(std::string(buffer, n));
}

void binary_stdout() {
    // Text already buffered has to go out before the switch, or its line ends would be written
    // under the new mode.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

// The C runtime takes line buffering for full buffering: unbuffered, each
// printf still writes its whole text at once.
void stdout_by_lines() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

bool same_file(const std::string& a, const std::string& b) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
        // Asking for attributes only, and sharing everything, lets this work on files that others
        // have open. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened.
        HANDLE h = CreateFileA(windows_path(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, info) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    // A file that cannot be opened is the same as nothing. Otherwise the volume's serial number
    // and both halves of the file index must agree.
    if (!identity(a, &ia) || !identity(b, &ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// No folder is needed: open() loads the path it is given and ignores its folder argument.
std::string native_module_dir() { return ""; }

unsigned long process_id() { return GetCurrentProcessId(); }

// The flags let an existing target be replaced, and hold the return until the move has reached the
// disk. Without a flag that allows copying, a move to another drive fails.
bool replace_file(const std::string& from, const std::string& to) {
    return MoveFileExA(windows_path(from).c_str(), windows_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const std::string& path) { return DeleteFileA(windows_path(path).c_str()) != 0; }

ModuleCode::~ModuleCode() {
    // Code and data reached through symbol() may be gone after this.
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool ModuleCode::open(const std::string& gau_path, std::string* error, const std::string&) {
    HMODULE handle = LoadLibraryA(windows_path(gau_path).c_str());
    if (!handle) {
        *error = gau_path + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Both members are set only on success, so a failed open leaves them unchanged.
    handle_ = handle;
    gau_path_ = gau_path;
    return true;
}

void* ModuleCode::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

// Only the file size is used from `pe`; the resources come from the loaded module. Bitmaps and
// version draw on one shared budget, and `out` may already hold entries when the result is false.
bool ModuleCode::read_resources(PeFile* pe, std::vector<RawResource>* out, std::string* error) const {
    HMODULE module = static_cast<HMODULE>(handle_);
    ResourceWalk walk{out, resource_data_budget(pe->file_size)};
    // The return value is not looked at, since a module without bitmaps also makes it FALSE;
    // walk.over is the real sign of failure.
    EnumResourceNamesA(module, MAKEINTRESOURCEA(kResourceTypeBitmap), on_name, reinterpret_cast<LONG_PTR>(&walk));
    // Once the budget is spent the result is a failure anyway, so the version is not looked up.
    HRSRC found = walk.over ? nullptr : FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(kResourceTypeVersion));
    if (found) {
        HGLOBAL loaded = LoadResource(module, found);
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(loaded));
        RawResource r;
        r.type = kResourceTypeVersion;
        r.id = 1;
        if (take_data(&walk, data, SizeofResource(module, found), &r)) out->push_back(std::move(r));
    }
    // Tested after both steps, because the version's data can be what exceeds the budget.
    if (walk.over) {
        *error = gau_path_ + ": resource data adds up to more than the file's " + std::to_string(pe->file_size) +
                 " bytes (entries share their data)";
        return false;
    }
    return true;
}

}  // namespace gh
