// The running program on Windows.
#include <windows.h>
#include <shellapi.h>
#include <ntsecapi.h>

#include <atomic>

#include "os/process.h"

namespace gh {
namespace {

// Atomic because Windows runs the console handler on a thread of its own.
std::atomic<bool> stop_flag{false};

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            // exchange sets the flag and returns its old value in one step: the first event gets
            // false and goes on, a later one gets true and ends the program.
            if (stop_flag.exchange(true)) ExitProcess(130);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void install_stop_handler() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool stop_requested() { return stop_flag.load(); }

void release_free_memory() { HeapCompact(GetProcessHeap(), 0); }

bool open_in_browser(const std::string& url, std::string* error) {
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success as a value above 32; anything lower is an error code.
    if (result <= 32) {
        *error = "the shell could not open it (error " + std::to_string(static_cast<long long>(result)) + ")";
        return false;
    }
    return true;
}

bool random_bytes(void* out, size_t size) {
    // advapi32's generator (SystemFunction036), which the C runtime's rand_s uses too.
    return RtlGenRandom(out, static_cast<ULONG>(size)) != FALSE;
}

unsigned long process_id() { return GetCurrentProcessId(); }

bool process_running(unsigned long id) {
    // SYNCHRONIZE is the one right that the wait below needs. Being denied it still proves that
    // the process exists.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle is signaled once the process has ended, so a wait of 0 ms that times out
    // means it still runs. Opening it is not proof enough: the object outlives its process while
    // someone holds a handle.
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

}  // namespace gh
