// Files on POSIX systems: paths as they are given. WebAssembly builds this
// file too, over emscripten's file system (node's own files, or the page's in
// memory); where the program itself lies is each system's (process_*.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "os/files.h"

namespace gh {

std::string system_path(const std::string& path) { return path; }

std::FILE* open_file(const std::string& path, const char* mode) {
    // A file written past the size limit (ulimit -f) fails its write, which
    // write_file_bytes reports, rather than ending the program half-way.
    if (std::strchr(mode, 'w')) signal(SIGXFSZ, SIG_IGN);
    return std::fopen(path.c_str(), mode);
}

std::FILE* open_regular_file(const std::string& path, std::string* error) {
    // Opened without waiting (a FIFO would wait for a writer), then looked at.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot open: " + std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = path + ": not a regular file";
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        *error = path + ": cannot open: " + std::strerror(errno);
    }
    return file;
}

bool seek_file(std::FILE* file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

std::string folder_to_list(const std::string& folder, std::string* prefix) {
    prefix->clear();
    return folder;
}

void binary_stdout() {}

void stdout_by_lines() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileFacts file_facts(const std::string& path) {
    FileFacts facts;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return facts;
    facts.exists = true;
    // Root may write anything: a file with no write bit is read-only all the same.
    facts.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
    facts.names = static_cast<unsigned long>(info.st_nlink);
    return facts;
}

std::string link_target(const std::string& path) {
    // A chain of links, each read from the folder of the one before; a loop stops at the limit.
    constexpr int kMostLinks = 40;
    std::string at = path;
    for (int i = 0; i < kMostLinks; ++i) {
        struct stat info;
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        char buffer[4096];
        ssize_t n = readlink(at.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return at;
        at = join_path(folder_of(at), std::string(buffer, static_cast<size_t>(n)));
    }
    return at;
}

std::FILE* create_new_file(const std::string& path, const std::string& like) {
    signal(SIGXFSZ, SIG_IGN);  // as open_file: a write past the size limit fails rather than ends the program
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info;
    if (!like.empty() && stat(like.c_str(), &info) == 0) {
        // The owner first: a change of owner may clear the mode's set-id bits.
        if (fchown(fd, info.st_uid, info.st_gid) != 0) {
            // Only root may give a file away: it is then the writer's own.
        }
        fchmod(fd, info.st_mode & 07777);
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

bool replace_file(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

}  // namespace gh
