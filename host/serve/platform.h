// What the preview server needs of the platform, behind one interface:
// platform_posix.cpp and platform_win32.cpp beside it.
#pragma once

#include <string>

namespace gh {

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

}  // namespace gh
