// The shipped .gau files as the panel system sees them: a PE32 DLL with two
// data exports, system imports only, records as shipped, and the standard
// routines acting on the first gauge.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "module/pe_file.h"
#include "test_support.h"

namespace {

// Checks each module twice: as bytes on disk, and as loaded by the test support code. ModuleFile
// parses the file afresh for each test and looks at headers, exports, imports and the raw words of
// the two records. LoadedModule works on the module that loaded() returns, calls its routines and
// compares the log of service calls they leave behind. That log is shared, so it has to be cleared
// before the calls under test. The last test needs no module and checks which gauge header
// versions are known.
struct ModuleCase {
    const char* file;
    const char* export_name;
    size_t gauge_count;
    const char* first_gauge;
    bool may_import_user32;
};

const ModuleCase kModules[] = {
    {"Tarvo5.gau", "Tarvo5.gau", 20, "SWland", true},
    {"tarvo1.gau", "tarvo1.gau", 5, "Turn", false},
};

// Holds the parsed file next to its raw bytes: pe says where a record lies, file supplies its
// contents before loading has changed anything.
class ModuleFile : public ::testing::TestWithParam<ModuleCase> {
  protected:
    void SetUp() override {
        std::string error;
        auto read = gh::read_pe_file(module_path(GetParam().file), &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use pe and
        // file without checking them again.
        ASSERT_TRUE(read) << error;
        pe = *read;
        auto bytes = gh::read_file_bytes(module_path(GetParam().file), &error);
        ASSERT_TRUE(bytes) << error;
        file = *bytes;
    }
    // The 32-bit words of the file's image at an export, as shipped.
    std::vector<uint32_t> words_at(const char* export_name, size_t count) {
        const gh::PeExport* e = pe.find_export(export_name);
        // EXPECT with an explicit return, because ASSERT macros return void and cannot be used in
        // a function that returns a value. On failure the caller gets an empty vector, which is
        // why callers assert the size before indexing.
        EXPECT_NE(e, nullptr) << export_name;
        if (!e) return {};
        const gh::PeSection* s = pe.section_at(e->rva);
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        std::vector<uint32_t> words(count);
        // Turns an address in the loaded image into a position in the file. For example, an export
        // at 0x3010 in a section that loads at 0x3000 and is stored at 0x1A00 lies at 0x1A10.
        size_t offset = e->rva - s->rva + s->raw_offset;
        EXPECT_LE(offset + 4 * count, file.size());
        // The EXPECT above records the failure but carries on, so this return is what keeps memcpy
        // inside the buffer.
        if (offset + 4 * count > file.size()) return {};
        std::memcpy(words.data(), file.data() + offset, 4 * count);
        return words;
    }
    gh::PeFile pe;
    std::vector<uint8_t> file;
};

TEST_P(ModuleFile, IsA32BitDllExportingExactlyTheTwoRecords) {
    EXPECT_EQ(pe.machine, gh::kMachineI386);
    EXPECT_TRUE(pe.pe32);
    EXPECT_TRUE(pe.dll);
    EXPECT_EQ(pe.export_name, GetParam().export_name);
    // Must be fatal, as the lines below index both entries.
    ASSERT_EQ(pe.exports.size(), 2u);
    EXPECT_EQ(pe.exports[0].ordinal, 1u);
    EXPECT_EQ(pe.exports[0].name, "ImportTable");
    EXPECT_EQ(pe.exports[1].ordinal, 2u);
    EXPECT_EQ(pe.exports[1].name, "Linkage");
    for (const gh::PeExport& e : pe.exports) EXPECT_FALSE(e.in_executable_section) << e.name << " must be data";
}

TEST_P(ModuleFile, ImportsOnlySystemLibraries) {
    std::set<std::string> allowed = {"kernel32.dll", "msvcrt.dll"};
    if (GetParam().may_import_user32) allowed.insert("user32.dll");
    for (const gh::PeImport& import : pe.imports) {
        std::string dll = import.dll;
        // DLL names are compared in lower case, since import tables spell them in varying case.
        // The cast to unsigned char is needed because tolower is undefined for negative values.
        for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(allowed.count(dll)) << GetParam().file << " imports " << import.dll;
        // Even where user32 is allowed, wsprintfA is the only function that may come from it.
        if (dll == "user32.dll") {
            for (const std::string& f : import.functions) EXPECT_EQ(f, "wsprintfA");
        }
    }
}

TEST_P(ModuleFile, RecordsAsShipped) {
    auto import_table = words_at("ImportTable", 4);
    ASSERT_EQ(import_table.size(), 4u);
    // On disk only the first ID is set. The word after it is the function table pointer, zero here
    // and filled in by the host at load, as LoadedModule checks.
    EXPECT_EQ(import_table, (std::vector<uint32_t>{0x0F, 0, 0, 0}));

    size_t n = GetParam().gauge_count;
    // Six fixed words, one pointer per gauge and a closing NULL: 27 words for 20 gauges, 12 for 5.
    auto linkage = words_at("Linkage", 6 + n + 1);
    ASSERT_EQ(linkage.size(), 6 + n + 1);
    EXPECT_EQ(linkage[0], 0x13u);
    EXPECT_NE(linkage[1], 0u) << "ModuleInit";
    EXPECT_NE(linkage[2], 0u) << "ModuleDeinit";
    EXPECT_EQ(linkage[3], 0u);
    EXPECT_EQ(linkage[4], 0u);
    EXPECT_EQ(linkage[5], 0u);
    for (size_t i = 0; i < n; ++i) EXPECT_NE(linkage[6 + i], 0u) << "gauge " << i;
    EXPECT_EQ(linkage[6 + n], 0u) << "the gauge table ends with NULL";
}

// Tests are named by the first six characters, Tarvo5 or tarvo1, because a test name may not
// contain the dot of the file name.
INSTANTIATE_TEST_SUITE_P(BothModules, ModuleFile, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 6); });

// Picks by gauge count, so a module added to kModules needs a branch here; without one it would
// get tarvo1 unless it too had 20 gauges.
gh::Module& loaded(const ModuleCase& c) { return c.gauge_count == 20 ? tarvo5() : tarvo1(); }

class LoadedModule : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(LoadedModule, HostFilledImportTableAndInitCalledNothing) {
    gh::Module& m = loaded(GetParam());
    EXPECT_EQ(m.import_table()->PANELSentry.fnID, 0x0F);
    EXPECT_EQ(m.import_table()->PANELSentry.fnptr, gh::service_table());
    EXPECT_EQ(m.import_table()->nullentry.fnID, 0);
    // Drops what loading or earlier tests logged, so that the log shows only the two calls below.
    gh::clear_service_calls();
    m.linkage()->ModuleInit();
    m.linkage()->ModuleDeinit();
    EXPECT_TRUE(gh::service_calls().empty());
}

TEST_P(LoadedModule, GaugeTableStartsWithTheFirstGauge) {
    gh::Module& m = loaded(GetParam());
    auto gauges = m.gauges();
    ASSERT_EQ(gauges.size(), GetParam().gauge_count);
    EXPECT_STREQ(gauges[0]->gauge_name, GetParam().first_gauge);
}

// Whichever gauge's header names them, the seven routines serve the root of
// the first gauge of the table, and pass their argument through untouched.
TEST_P(LoadedModule, StandardRoutinesActOnTheFirstGaugesRoot) {
    gh::Module& m = loaded(GetParam());
    auto gauges = m.gauges();
    ASSERT_FALSE(gauges.empty());
    // Widened to 64 bits to match the logged arguments, going through the unsigned uintptr_t so
    // that a high 32-bit address is not sign-extended.
    const uint64_t root = reinterpret_cast<uintptr_t>(root_of(gauges[0]));
    for (GAUGEHDR* g : gauges) {
        SCOPED_TRACE(g->gauge_name);
        gh::clear_service_calls();
        g->query_routine();
        g->install_routine(nullptr);
        // All 32 bits set, here and in generate_routine, would show an argument that was truncated
        // or sign-extended on its way through.
        g->install_routine(reinterpret_cast<PVOID>(uintptr_t{0xFFFFFFFF}));
        g->initialize_routine();
        g->update_routine();
        g->generate_routine(0);
        g->generate_routine(0xFFFFFFFF);
        g->draw_routine();
        g->kill_routine();
        // Listed in the order of the calls above. The root is that of the first gauge even when g
        // is another one, and draw_routine arrives as element_list_plot.
        const std::vector<gh::ServiceCall> expected = {
            {"element_list_query", {root}},
            {"element_list_install", {root, 0}},
            {"element_list_install", {root, 0xFFFFFFFF}},
            {"element_list_initialize", {root}},
            {"element_list_update", {root}},
            {"element_list_generate", {root, 0}},
            {"element_list_generate", {root, 0xFFFFFFFF}},
            {"element_list_plot", {root}},
            {"element_list_kill", {root}},
        };
        const auto& calls = gh::service_calls();
        // Fatal, so that a short log is not read past its end below.
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(calls[i].op, expected[i].op);
            EXPECT_EQ(calls[i].args, expected[i].args) << expected[i].op;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothModules, LoadedModule, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 6); });

// The loader refuses headers whose layout it doesn't know, before it writes
// anything into the module.
TEST(LoadedModule, KnowsTheHeaderVersionsOfTheHost) {
    struct Case {
        UINT32 version;
        bool known;
    };
    // The versions form an exact list, not a range: 700 is known, but its neighbours 699 and 701
    // are not. 0x0900 is 2304, so a version written in hex by mistake is not taken for 900.
    const Case cases[] = {{610, true}, {625, true}, {650, true}, {700, true}, {750, true}, {800, true},
                          {900, true}, {1000, true}, {0, false}, {699, false}, {701, false}, {0x0900, false}};
    for (const Case& c : cases) EXPECT_EQ(gh::gauge_header_version_known(c.version), c.known) << c.version;
}

}  // namespace
