// The running program on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/paths.h"
#include "os/files.h"
#include "os/process.h"

extern char** environ;

namespace gh {
namespace {

// The handler may interrupt any instruction, so the flag has the type that C lets a handler write,
// volatile so that each read goes to memory.
volatile sig_atomic_t stop_flag = 0;

void on_signal(int) {
    // _exit, unlike exit, may be called in a signal handler: no atexit handlers or stream flushes
    // run. 130 is 128 plus SIGINT's 2, and a SIGTERM that comes second gives it too.
    if (stop_flag) _exit(130);
    stop_flag = 1;
}

}  // namespace

void install_stop_handler() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a page that goes away mid-answer is not an error
}

bool stop_requested() { return stop_flag != 0; }

void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool open_in_browser(const std::string& url, std::string* error) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // posix_spawnp returns the error number itself, hence strerror(rc) below. Success says only
    // that xdg-open started, not that a page opened.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        *error = "cannot start xdg-open: " + std::string(std::strerror(rc));
        return false;
    }
    // Reaps the child when it ends, so it does not stay a zombie, without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool random_bytes(void* out, size_t size) {
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* bytes = static_cast<unsigned char*>(out);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        // An interrupted read is tried again; end of file or another error leaves got short, and
        // the result is false.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    return got == size;
}

std::string program_folder() {
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the length n.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    return folder_of(std::string(buffer, static_cast<size_t>(n)));
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

// Signal 0 sends nothing and only checks the id. EPERM means that the process exists but belongs
// to someone else.
bool process_running(unsigned long id) { return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM; }

}  // namespace gh
