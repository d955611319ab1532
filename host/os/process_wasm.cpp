// The running program in WebAssembly: under node (the command line,
// gaugehost.js) or in a browser's page (the page's program). Neither has
// signals or programs to start; node's process is asked through JavaScript.
#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os/files.h"
#include "os/process.h"

namespace {

// Node's own process id and folder of the script; the page has neither.
EM_JS(int, tarvo_node_pid, (), {
    return (typeof process == "object" && process.versions && process.versions.node) ? process.pid : 0;
});
EM_JS(int, tarvo_node_pid_running, (int id), {
    try {
        process.kill(id, 0);
        return 1;
    } catch (e) {
        return e.code == "EPERM" ? 1 : 0;
    }
});
EM_JS(char*, tarvo_script_folder, (), {
    var folder = (typeof process == "object" && process.versions && process.versions.node) ? __dirname : "/";
    var size = lengthBytesUTF8(folder) + 1;
    var text = _malloc(size);
    stringToUTF8(folder, text, size);
    return text;
});

bool running_on_node() { return tarvo_node_pid() != 0; }

}  // namespace

namespace gh {

std::string program_folder() {
    char* folder = tarvo_script_folder();
    std::string text = folder;
    std::free(folder);
    return text;
}

// Ctrl-C ends node at once; the page has no such key.
void install_stop_handler() {}

bool stop_requested() { return false; }

void release_free_memory() {}

bool open_in_browser(const std::string&, std::string* error) {
    *error = "opening a browser is not available on this platform";
    return false;
}

bool random_bytes(void* out, size_t size) {
    // getentropy takes at most 256 bytes a call.
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        const size_t part = size < 256 ? size : 256;
        if (getentropy(bytes, part) != 0) return false;
        bytes += part;
        size -= part;
    }
    return true;
}

unsigned long process_id() {
    // The page is one process of its own: any fixed number names it.
    return running_on_node() ? static_cast<unsigned long>(tarvo_node_pid()) : 1ul;
}

bool process_running(unsigned long id) {
    if (!running_on_node()) return id == process_id();
    return tarvo_node_pid_running(static_cast<int>(id)) != 0;
}

}  // namespace gh
