// The code of a gauge module as the system runs it (os/library.h): on Win32
// the DLL itself, its bitmaps and version read through the resource API; on
// POSIX the native build of the module of that name (native_code_path), its
// resources taken out of the .gau file.
#pragma once

#include <string>
#include <vector>

#include "module/pe_file.h"
#include "os/library.h"

namespace gh {

// A module's resources as the platform reads them.
using RawResource = LibraryResource;

class ModuleCode {
  public:
    // False with *error when the code cannot be loaded. POSIX: the native
    // build is looked for in native_dir when given, else in
    // native_module_dir(); an ELF file whose segments run past its end (one
    // truncated, or being written) is refused before it is mapped.
    bool open(const std::string& gau_path, std::string* error, const std::string& native_dir = "");
    void* symbol(const char* name) const { return library_.symbol(name); }
    // The bitmaps (RT_BITMAP, numeric ids only) and the version resource
    // (RT_VERSION id 1), in the order the platform lists them. POSIX takes
    // them out of `pe`, the file as read before open; Win32 reads them through
    // the resource API, no more bytes than the file holds.
    bool read_resources(PeFile* pe, std::vector<RawResource>* out, std::string* error) const;

  private:
    Library library_;
    std::string gau_path_;
};

}  // namespace gh
