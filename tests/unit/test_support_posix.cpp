// The tests on the native build: the 32-bit build's files are in its own tree.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "test_support.h"

std::string module_path(const char* file) { return std::string(TARVO_WIN32_DIR) + "/" + file; }

std::string gauge_dir() { return TARVO_WIN32_DIR; }

std::string endless_device() { return "/dev/zero"; }

bool fifos_exist() { return true; }

bool make_fifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool make_symlink(const std::string& target, const std::string& link) { return symlink(target.c_str(), link.c_str()) == 0; }

void set_environment(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void unset_environment(const std::string& name) { unsetenv(name.c_str()); }
