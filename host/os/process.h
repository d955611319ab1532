// The running program and the programs it starts, on every system: each
// system's calls are in process_posix.cpp and process_win32.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace gh {

// This process's id, for names of its own temporary files.
unsigned long process_id();
// Whether a process of that id runs now (a writer's leftovers name theirs).
bool process_running(unsigned long id);

// From now on Ctrl-C (and SIGTERM; on Windows also Ctrl-Break and closing
// the console) only asks the server to stop: stop_requested() turns true and
// the server winds down. A second Ctrl-C ends the program at once.
void install_stop_handler();
bool stop_requested();

// Hands memory that the allocator keeps free back to the system: frames of
// megabytes, freed on many threads, would otherwise keep the process large.
void release_free_memory();

// Opens the URL in the user's browser (xdg-open; on Windows the shell).
bool open_in_browser(const std::string& url, std::string* error);

// Fills `size` bytes from the system's source of random numbers (false when
// it fails: a key is then not made at all).
bool random_bytes(void* out, size_t size);

}  // namespace gh
