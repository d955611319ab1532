// What the unit tests share: where the modules under test are, and the two
// modules loaded once per test process (under Wine that is one start).
#pragma once

#include <memory>
#include <string>

#include "module/module_loader.h"
#include "module/services.h"

// What differs between systems is in test_support_posix.cpp and
// test_support_win32.cpp.
// The path of a file of the 32-bit build: the .gau files, gaugehost.exe.
std::string module_path(const char* file);

// The folder of the .gau files, for a panel's gauge search.
std::string gauge_dir();

// A device that reads without end ("/dev/zero"); "" where the system names
// none by a path.
std::string endless_device();
// Whether the system has FIFOs, and one made at `path` (false where it fails).
bool fifos_exist();
bool make_fifo(const std::string& path);
// A symbolic link at `link` to `target` (false where the system makes none).
bool make_symlink(const std::string& target, const std::string& link);
// Sets or removes a variable of this process's environment.
void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

// A folder of the build tree for what a test writes (made if missing):
// tests never write into the source tree or the folder they are run from.
std::string test_output_folder(const std::string& name);

namespace gh {
class Panel;
}
// The project's own panel, panels/tarvo/panel.cfg, loaded (a test failure
// where it does not load).
std::unique_ptr<gh::Panel> load_default_panel();

gh::Module& tarvo5();
gh::Module& tarvo1();

// The root element of a gauge: the single entry of its elements_list.
PELEMENT_HEADER root_of(const GAUGEHDR* gauge);

// A panel text with a [Window Titles] section added at its end (its lines keep
// their numbers) that titles window00 up to the highest [WindowNN] it has, so
// that the simulator creates each of its windows.
std::string titled(const std::string& text);
