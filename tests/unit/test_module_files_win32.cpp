// The library entry of the shipped .gau files, which exists in the Windows
// build only.
#include <gtest/gtest.h>

#include "module/pe_file.h"
#include "test_support.h"

#include <windows.h>

namespace {

// The library entry returns TRUE for every reason, and neither it nor the init
// routine calls anything while ImportTable is still empty: a second copy of
// the module, loaded under another name, is driven without filling it.
TEST(LibraryEntry, ReturnsTrueForEveryReasonBeforeTheTableIsFilled) {
    for (const char* file : {"Tarvo5.gau", "tarvo1.gau"}) {
        SCOPED_TRACE(file);
        // In a folder of its own: a copy beside the modules would stand in the gauge picker of
        // every panel that finds its modules here.
        CreateDirectoryA("entry-test", nullptr);
        std::string copy = std::string("entry-test/entry-test-") + file;
        ASSERT_TRUE(CopyFileA(file, copy.c_str(), FALSE));
        HMODULE h = LoadLibraryA(copy.c_str());  // process attach runs here
        ASSERT_NE(h, nullptr);
        auto* table = reinterpret_cast<GAUGESIMPORT*>(GetProcAddress(h, "ImportTable"));
        auto* linkage = reinterpret_cast<GAUGESLINKAGE*>(GetProcAddress(h, "Linkage"));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(linkage, nullptr);
        EXPECT_EQ(table->PANELSentry.fnptr, nullptr);
        linkage->ModuleInit();
        linkage->ModuleDeinit();
        std::string error;
        auto pe = gh::read_pe_file(copy, &error);
        ASSERT_TRUE(pe) << error;
        using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
        auto entry = reinterpret_cast<Entry>(reinterpret_cast<uintptr_t>(h) + pe->entry_point_rva);
        // Process attach comes last, so the copy is attached again when the process ends.
        for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH, DLL_PROCESS_ATTACH})
            EXPECT_EQ(entry(h, reason, nullptr), TRUE) << "reason " << reason;
        EXPECT_EQ(table->PANELSentry.fnptr, nullptr);
    }
}

}  // namespace
