// Files on Windows: under Wine a Unix path is tried as its Z: form as well.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "os/files.h"

namespace gh {
namespace {

bool is_unix_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

// Wine maps the Unix root to drive Z:, so a Unix path still names the file.
std::string system_path(const std::string& path) {
    if (is_unix_path(path) && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "Z:" + path;
    return path;
}

std::FILE* open_file(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f && is_unix_path(path)) f = std::fopen(("Z:" + path).c_str(), mode);
    return f;
}

bool seek_file(std::FILE* file, uint64_t offset) {
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

std::FILE* open_regular_file(const std::string& path, std::string* error) {
    std::error_code ec;
    std::string name = path;
    if (is_unix_path(path) && !std::filesystem::exists(path, ec)) name = "Z:" + path;
    auto status = std::filesystem::status(name, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = path + ": not a regular file";
        return nullptr;
    }
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) *error = path + ": cannot open: " + std::strerror(errno);
    return f;
}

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
    if (n == 0 || n >= sizeof buffer) return ".";
    return folder_of(std::string(buffer, n));
}

void binary_stdout() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

// The C runtime takes line buffering for full buffering: unbuffered, each
// printf still writes its whole text at once.
void stdout_by_lines() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

bool same_file(const std::string& a, const std::string& b) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
        HANDLE h = CreateFileA(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, info) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!identity(a, &ia) || !identity(b, &ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

FileFacts file_facts(const std::string& path) {
    FileFacts facts;
    HANDLE h = CreateFileA(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return facts;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info)) {
        facts.exists = true;
        facts.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        facts.names = info.nNumberOfLinks;
    }
    CloseHandle(h);
    return facts;
}

// Windows replaces the file a rename names, not a link's target; links are
// rare there, and the path is written as it is.
std::string link_target(const std::string& path) { return path; }

std::FILE* create_new_file(const std::string& path, const std::string&) {
    // CREATE_NEW: never a file that is there already. The new file takes the
    // folder's permissions, as every new file on Windows does.
    HANDLE h = CreateFileA(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

bool replace_file(const std::string& from, const std::string& to) {
    // Windows renames over no read-only file: the writer has let this one be
    // written (a forced write), so the attribute is lifted for the rename and
    // put on the new file, which keeps the old file's mode as elsewhere.
    const std::string target = system_path(to);
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) SetFileAttributesA(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    const bool moved = MoveFileExA(system_path(from).c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (read_only) SetFileAttributesA(target.c_str(), moved ? (GetFileAttributesA(target.c_str()) |
                                                                FILE_ATTRIBUTE_READONLY)
                                                             : attributes);
    return moved;
}

bool remove_file(const std::string& path) { return DeleteFileA(system_path(path).c_str()) != 0; }

}  // namespace gh
