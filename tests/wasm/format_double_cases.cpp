// gh::format_double in the WebAssembly build writes every edge case of the
// table as the native build does (tests/unit/format_double_cases.h).
#include <cstdio>
#include <string>

#include "base/json.h"
#include "format_double_cases.h"

int main() {
    int failed = 0, count = 0;
    for (const auto& c : format_double_cases::kCases) {
        ++count;
        const std::string text = gh::format_double(c.value);
        if (text != c.text) {
            std::printf("format_double: %s, expected %s\n", text.c_str(), c.text);
            ++failed;
        }
    }
    std::printf("format_double: %d of %d cases as natively\n", count - failed, count);
    return failed == 0 ? 0 : 1;
}
