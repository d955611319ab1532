// The tests under Wine: they run in the 32-bit build's own folder.
#include <cstdlib>

#include "test_support.h"

std::string module_path(const char* file) { return file; }

std::string gauge_dir() { return "."; }

std::string endless_device() { return ""; }

bool fifos_exist() { return false; }

bool make_fifo(const std::string&) { return false; }

// Links need a privilege a test does not ask for.
bool make_symlink(const std::string&, const std::string&) { return false; }

void set_environment(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

// An empty value removes the variable.
void unset_environment(const std::string& name) { _putenv_s(name.c_str(), ""); }
