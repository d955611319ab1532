// Dynamic libraries: the code of a gauge module as the system runs it. What
// the systems share is in library.cpp, each system's calls in
// library_posix.cpp (dlopen of a module's native build), library_win32.cpp
// (LoadLibrary, and the resource API on the DLL itself) and library_wasm.cpp
// (dlopen of a module's WebAssembly side module, in the browser and node).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gh {

// Whether a module runs as its native build (native_code_path) rather than
// as the .gau file itself: POSIX and WebAssembly run the native build, Win32
// the DLL.
bool modules_run_native_builds();

// How the name of a module's native build ends: ".so" on POSIX, ".wasm" for
// WebAssembly (a side module); Win32, which runs the .gau itself, names
// the POSIX one.
extern const char* const kNativeCodeSuffix;

// The folder searched for the native build of a module: $TARVO_MODULE_DIR,
// else the program's folder. Empty on Win32, which loads the .gau itself.
std::string native_module_dir();

// The native build of the module `gau_path` in `dir`: <stem><suffix>; "" when
// dir is "" (no native builds). The one place where that name is spelt.
std::string native_code_path(const std::string& gau_path, const std::string& dir = native_module_dir());

// A dynamic library, unloaded with the object.
class Library {
  public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // False with the system's reason in *why ("" where it gives none). POSIX:
    // an ELF file whose segments run past its end (one truncated, or being
    // written) is refused before it is mapped.
    bool open(const std::string& path, std::string* why);
    void* symbol(const char* name) const;
    // The system's handle (on Win32 the address the DLL is loaded at).
    void* handle() const { return handle_; }

  private:
    void* handle_ = nullptr;
};

// A resource of a library, as the system gives it.
struct LibraryResource {
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t language = 0;
    std::vector<uint8_t> data;
};
// Win32 reads a DLL's resources through the resource API; elsewhere a
// library carries none, and these add nothing. Each adds to *out, in the
// order the system lists them, while their data fit in *bytes_left (taken
// off it; entries that share their data count once each): false, with what
// came before kept, once one would not fit.
// Every resource of `type` with a numeric id, each language its own entry:
bool add_library_resources(const Library& library, uint32_t type, uint64_t* bytes_left,
                           std::vector<LibraryResource>* out);
// The one resource of `type` and `id` that the system finds first:
bool add_library_resource(const Library& library, uint32_t type, uint32_t id, uint64_t* bytes_left,
                          std::vector<LibraryResource>* out);

}  // namespace gh
