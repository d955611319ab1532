// Where the host looks for a module's native build: one name, <stem>.so in
// the folder given, for every way a panel spells the module's path.
#include <gtest/gtest.h>

#include "os/library.h"

namespace {

TEST(NativeCodePath, IsTheStemOfTheModuleWithSoInTheFolderGiven) {
    struct Case {
        const char* gau_path;
        const char* dir;
        const char* expected;
    };
    const Case cases[] = {
        {"build/win32/Tarvo5.gau", "/opt/tarvo", "/opt/tarvo/Tarvo5.so"},
        {"tarvo1.gau", "native", "native/tarvo1.so"},
        {"C:\\Panels\\Avionics\\TARVO1.GAU", "native", "native/TARVO1.so"},  // spelt as the panel spells it
        {"gauges/v2.1.gau", "d", "d/v2.1.so"},                                 // only the last extension goes
        {"gauges/noext", "d", "d/noext.so"},
        {"Tarvo5.gau", "", ""},  // no folder of native builds: none
    };
    for (const Case& c : cases) EXPECT_EQ(gh::native_code_path(c.gau_path, c.dir), c.expected) << c.gau_path;
}

// The build that runs native builds has a folder for them; the one that runs
// the .gau itself has none, so it names no native build.
TEST(NativeCodePath, NamesNoneWhereTheHostRunsTheGauItself) {
    EXPECT_EQ(gh::modules_run_native_builds(), !gh::native_module_dir().empty());
    EXPECT_EQ(gh::native_code_path("Tarvo5.gau").empty(), !gh::modules_run_native_builds());
}

}  // namespace
