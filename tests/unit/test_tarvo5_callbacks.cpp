// The callbacks of Tarvo5, called through the module's own records as the
// host calls them: needle limits, the voltage and time texts (inside the
// host's 32-byte buffer), the lever values and the SWToggle window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "module/element_tree.h"
#include "os/library.h"
#include "os/process.h"
#include "test_support.h"

namespace {

// Infinity and NaN serve as inputs for the extreme cases. NaN is also the mark of "no reading" in
// needle_reading and TextRun, and because NaN equals nothing, not even itself, an EXPECT_EQ on
// such a reading fails instead of passing by chance.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The size includes the terminating NUL, so the longest text that fits has 31 characters.
constexpr size_t kTextBufferBytes = 32;  // what the host supplies, at least

// Looks the gauge up by name and hands out the module's own record, not a copy. A write through
// the reference would change what later tests see, so the helpers below copy a record before they
// set values in it.
GAUGEHDR& gauge(const char* name) {
    GAUGEHDR* found = tarvo5().gauge(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no gauge " << name;
        // The function must return a reference even when the lookup fails. A static, zeroed header
        // stays valid after the return, and the failure recorded just before marks the test as
        // failed.
        static GAUGEHDR none{};
        return none;
    }
    return *found;
}

// The elements of a gauge, parents before children.
void collect(PELEMENT_HEADER element, std::vector<PELEMENT_HEADER>* out) {
    // Only the element pointer is kept; the second argument of the visitor is ignored. The order
    // of the vector is the order of the walk, and element_of counts in it.
    gh::for_each_element(element, [out](PELEMENT_HEADER e, int) { out->push_back(e); });
}

// The index-th element of the given kind in a gauge, parents first.
template <typename Element>
Element* element_of(const char* gauge_name, ENUM kind, int index = 0) {
    // The cast to Element is valid only if the caller's kind belongs to that struct, since kind
    // alone is compared. ELEMENT_NEEDLE goes with ELEMENT_TYPE_NEEDLE, ELEMENT_STRING with
    // ELEMENT_TYPE_STRING.
    std::vector<PELEMENT_HEADER> all;
    collect(root_of(&gauge(gauge_name)), &all);
    // The index counts down only on elements of the right kind, because && skips the decrement for
    // others. With index 1, the first match compares 1 with 0 and leaves 0, and the second match
    // is returned.
    for (PELEMENT_HEADER element : all)
        if (element->element_type == kind && index-- == 0) return reinterpret_cast<Element*>(element);
    ADD_FAILURE() << gauge_name << " has no such element";
    return nullptr;
}

// A needle's value callback on a copy of the needle with the bound value set.
double needle_reading(const char* gauge_name, double bound_value) {
    // A missing needle has already been reported by element_of; a needle without a callback gives
    // NaN, which then fails the caller's EXPECT_EQ.
    ELEMENT_NEEDLE* needle = element_of<ELEMENT_NEEDLE>(gauge_name, ELEMENT_TYPE_NEEDLE);
    if (needle == nullptr || needle->update_cb == nullptr) return kNaN;
    // The bound value goes into a local copy, so the declared record keeps its contents and one
    // case cannot leak into the next. The callback sees the value only through the element pointer
    // it is given.
    ELEMENT_NEEDLE copy = *needle;
    copy.source_var.var_value.n = bound_value;
    return needle->update_cb(&copy);
}

// ---------------------------------------------------------------- needles

struct NeedleCase {
    // The id becomes part of the test's name, so within one table it must be unique and hold only
    // letters, digits and underscores.
    const char* id;
    const char* gauge;
    double bound_value;
    double reading;
};

class NeedleLimits : public testing::TestWithParam<NeedleCase> {};

// NaN fails both ordered comparisons, so the branch taken when no test holds decides its reading.
// The table pins that branch to the low end: 0 for the fuel gauges and 2 for Succion.
TEST_P(NeedleLimits, UpperTestFirstSoNaNGivesTheLowerBound) {
    const NeedleCase& c = GetParam();
    // The comparison is exact, with no tolerance: inside the limits the callback has to return the
    // bound value itself, and outside them the limit itself.
    const double reading = needle_reading(c.gauge, c.bound_value);
    EXPECT_EQ(reading, c.reading) << c.id;
}

// The limits are 0 to 40 for both fuel gauges and 2 to 8 for Succion. The nextafter rows take the
// closest double outside a limit, so even the smallest excess must be cut: the first double above
// 40 reads 40, the first below 2 reads 2.
const NeedleCase kNeedleCases[] = {
    {"fuelL_inside", "fuelL", 17.25, 17.25},
    {"fuelL_empty_bound", "fuelL", 0, 0},
    {"fuelL_full_bound", "fuelL", 40, 40},
    {"fuelL_above_full", "fuelL", 45, 40},
    {"fuelL_just_above_full", "fuelL", std::nextafter(40.0, 100.0), 40},
    {"fuelL_negative", "fuelL", -0.001, 0},
    {"fuelL_nan", "fuelL", kNaN, 0},
    {"fuelL_plus_inf", "fuelL", kInf, 40},
    {"fuelL_minus_inf", "fuelL", -kInf, 0},
    {"fuelR_inside", "fuelR", 5, 5},
    {"fuelR_above_full", "fuelR", 1e300, 40},
    {"fuelR_negative", "fuelR", -3, 0},
    {"fuelR_nan", "fuelR", kNaN, 0},
    {"fuelR_plus_inf", "fuelR", kInf, 40},
    {"fuelR_minus_inf", "fuelR", -kInf, 0},
    {"Succion_inside", "Succion", 5, 5},
    {"Succion_low_bound", "Succion", 2, 2},
    {"Succion_high_bound", "Succion", 8, 8},
    {"Succion_zero_is_low_end", "Succion", 0, 2},
    {"Succion_just_below_low", "Succion", std::nextafter(2.0, 0.0), 2},
    {"Succion_above", "Succion", 8.5, 8},
    {"Succion_nan", "Succion", kNaN, 2},
    {"Succion_plus_inf", "Succion", kInf, 8},
    {"Succion_minus_inf", "Succion", -kInf, 2},
};
// Without the name function GoogleTest would number the cases; with it a failing row is named by
// its id and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Tarvo5, NeedleLimits, testing::ValuesIn(kNeedleCases),
                         [](const testing::TestParamInfo<NeedleCase>& info) { return std::string(info.param.id); });

// Each needle is given the same value in its own copy, so a callback that looked at the other
// gauge's record would return something else than its twin. The values lie below, on, inside and
// above the limits.
TEST(Tarvo5FuelNeedles, EachReadsOnlyItsOwnElementsBinding) {
    // The same bound value gives the same reading on both gauges, whatever the
    // declared records hold.
    for (double v : {-1.0, 0.0, 12.5, 40.0, 99.0}) EXPECT_EQ(needle_reading("fuelL", v), needle_reading("fuelR", v)) << v;
}

// ---------------------------------------------------------------- texts

struct TextRun {
    // The result starts as NaN, so a run that stops before the callback is called cannot match an
    // expected number.
    std::string text;
    double result = kNaN;
};

// Runs a string callback twice on a copy of its element: once into a heap
// buffer of exactly 32 bytes (AddressSanitizer stops a write past it in the
// native build), once into 32 bytes followed by a guard whose pattern must
// survive (the check that also holds under Wine). Both runs must end the text
// with a NUL inside the 32 bytes and give the same text and result.
TextRun run_string(ELEMENT_STRING* declared, double value0, double value1 = 0, double value2 = 0) {
    // Returns an empty text and a NaN result if there is no callback. If the first run leaves no
    // NUL, it returns early with the result but no text, and the guarded run is skipped.
    TextRun run;
    if (declared == nullptr || declared->update_cb == nullptr) {
        ADD_FAILURE() << "no string callback";
        return run;
    }
    // A copy lets the test replace the bindings and the buffer pointer while the module's element
    // still points to whatever it was declared with.
    ELEMENT_STRING copy = *declared;
    // All three bindings are set, the unused ones to 0, so nothing from the declared record can
    // slip into the text.
    copy.source_var[0].var_value.n = value0;
    copy.source_var[1].var_value.n = value1;
    copy.source_var[2].var_value.n = value2;

    auto exact = std::make_unique<char[]>(kTextBufferBytes);
    // make_unique fills the array with zeros, which would look like a NUL even if the callback
    // wrote none. The 0x7F fill means that any NUL found afterwards was written by the callback.
    std::memset(exact.get(), 0x7F, kTextBufferBytes);
    copy.text_buffer = exact.get();
    run.result = declared->update_cb(&copy);
    // The search stops at 32 bytes, so a text without an end is reported here rather than read
    // past the buffer, as strlen would do.
    const void* nul = std::memchr(exact.get(), '\0', kTextBufferBytes);
    if (nul == nullptr) {
        ADD_FAILURE() << "no NUL within the 32-byte buffer";
        return run;
    }
    // The length is the distance from the start of the buffer to the NUL: for "28.14" the NUL is
    // at offset 5 and five characters are copied.
    run.text.assign(exact.get(), static_cast<size_t>(static_cast<const char*>(nul) - exact.get()));

    constexpr size_t kGuardBytes = 64;
    constexpr unsigned char kGuard = 0xA5;
    // The first 32 of the 96 bytes are the callback's to write and the other 64 are the guard. The
    // guard pattern also fills the text part and is not zero, so here too a NUL must come from the
    // callback.
    std::vector<unsigned char> guarded(kTextBufferBytes + kGuardBytes, kGuard);
    copy.text_buffer = reinterpret_cast<char*>(guarded.data());
    const double guarded_result = declared->update_cb(&copy);
    // The loop stops at the first changed byte; one report is enough, and its index counts from
    // the start of the buffer, so 32 is the first byte too far.
    for (size_t i = kTextBufferBytes; i < guarded.size(); ++i)
        if (guarded[i] != kGuard) {
            ADD_FAILURE() << "wrote past the 32-byte buffer, at byte " << i;
            break;
        }
    const void* guarded_nul = std::memchr(guarded.data(), '\0', kTextBufferBytes);
    EXPECT_NE(guarded_nul, nullptr) << "no NUL within the guarded 32 bytes";
    if (guarded_nul != nullptr) {
        const char* text = reinterpret_cast<const char*>(guarded.data());
        EXPECT_EQ(std::string(text, static_cast<size_t>(static_cast<const char*>(guarded_nul) - text)), run.text);
    }
    // NaN is unequal to itself, so comparing the two results would fail for a callback that
    // rightly returns NaN both times. Such a result is left to the caller to check with isnan.
    if (!std::isnan(run.result)) {
        EXPECT_EQ(guarded_result, run.result);
    }
    return run;
}

// The two texts are told apart only by their place in the parents-first walk of the Clock gauge:
// the first string is the voltage, the second the time. Reordering the elements would swap them.
ELEMENT_STRING* volts_text() { return element_of<ELEMENT_STRING>("Clock", ELEMENT_TYPE_STRING, 0); }
ELEMENT_STRING* time_text() { return element_of<ELEMENT_STRING>("Clock", ELEMENT_TYPE_STRING, 1); }

struct VoltsCase {
    const char* id;
    double volts;
    const char* text;
};

class VoltsText : public testing::TestWithParam<VoltsCase> {};

// The callback returns the value it was given, not the rounded one shown: 9.996 is displayed as
// 10.00 but must come back as 9.996.
TEST_P(VoltsText, FormatsTwoDecimalsAndReturnsTheValue) {
    const VoltsCase& c = GetParam();
    const TextRun run = run_string(volts_text(), c.volts);
    EXPECT_EQ(run.text, c.text) << c.id;
    EXPECT_EQ(run.result, c.volts) << c.id;
}

// The expected texts follow a minimum width of five with zero padding and two decimals. 4.5 needs
// one zero to become 04.50, while -5.00 already has five characters and gets none. The width is no
// maximum, so 100 gives six characters, and -0.001 keeps its sign after rounding.
const VoltsCase kVoltsCases[] = {
    {"zero", 0, "00.00"},
    {"pads_with_zeros", 4.5, "04.50"},
    {"rounds_up_to_ten", 9.996, "10.00"},
    {"whole", 28, "28.00"},
    {"two_decimals", 28.14, "28.14"},
    {"rounds_down", 99.994, "99.99"},
    {"rounds_to_hundred", 99.996, "100.00"},
    {"hundred", 100, "100.00"},
    {"three_digits", 123.456, "123.46"},
    {"tiny_negative", -0.001, "-0.00"},
    {"negative_no_padding", -5, "-5.00"},
    {"negative_six_chars", -12.5, "-12.50"},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, VoltsText, testing::ValuesIn(kVoltsCases),
                         [](const testing::TestParamInfo<VoltsCase>& info) { return std::string(info.param.id); });

// What the C library makes of a value with unbounded room, for the values
// whose text the gauge does not fix: the callback's text is that, cut after
// 31 characters.
std::string formatted_without_limit(double value) {
    // 512 bytes hold any double in this format: the largest has 309 digits before the point, so
    // with a sign, the point and two decimals it takes 313 characters and the NUL.
    char text[512];
    std::snprintf(text, sizeof text, "%05.2f", value);
    return text;
}

struct HugeVoltsCase {
    const char* id;
    double volts;
};

class VoltsTextOutOfRange : public testing::TestWithParam<HugeVoltsCase> {};

// A text of up to 31 characters must be complete and a longer one must be its prefix. 1e27 is the
// border: 28 digits plus three characters make 31, so substr cuts nothing off.
TEST_P(VoltsTextOutOfRange, IsCutAfter31CharactersInsideTheBuffer) {
    const HugeVoltsCase& c = GetParam();
    const TextRun run = run_string(volts_text(), c.volts);
    EXPECT_LE(run.text.size(), kTextBufferBytes - 1) << c.id;
    EXPECT_EQ(run.text, formatted_without_limit(c.volts).substr(0, kTextBufferBytes - 1)) << c.id;
    // The callback hands the value back here too, but NaN cannot be checked by equality and needs
    // isnan.
    if (std::isnan(c.volts)) {
        EXPECT_TRUE(std::isnan(run.result)) << c.id;
    } else {
        EXPECT_EQ(run.result, c.volts) << c.id;
    }
}

const HugeVoltsCase kHugeVoltsCases[] = {
    {"huge", 1e300},
    {"huge_negative", -1e300},
    {"largest_double", std::numeric_limits<double>::max()},
    {"thirty_one_chars_exactly", 1e27},  // 28 digits, the point and two decimals
    {"plus_inf", kInf},
    {"minus_inf", -kInf},
    {"nan", kNaN},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, VoltsTextOutOfRange, testing::ValuesIn(kHugeVoltsCases),
                         [](const testing::TestParamInfo<HugeVoltsCase>& info) { return std::string(info.param.id); });

// The case above takes its expectation from the C library at run time; here the digits are written
// out. The nonzero digits after the zeros belong to the double nearest to 1e300, so a formatter
// that filled up with zeros would fail. The minus sign takes one of the 31 places, leaving 30
// digits.
TEST(Tarvo5VoltsText, HugeValueKeepsItsLeadingDigits) {
    EXPECT_EQ(run_string(volts_text(), 1e300).text, "1000000000000000052504760255204");
    EXPECT_EQ(run_string(volts_text(), -1e300).text, "-100000000000000005250476025520");
}

struct TimeCase {
    // The times are listed as they are read on the clock, hours first; the test turns them round
    // for the bindings. The result is the number expected back from the callback.
    const char* id;
    double hours, minutes, seconds;
    const char* text;
    double result;
};

class TimeText : public testing::TestWithParam<TimeCase> {};

// Each value loses its fraction and then keeps its low eight bits. 300.75 seconds become 300, then
// 300 - 256 = 44, and 44 is both the text and the result.
TEST_P(TimeText, TruncatesToLowEightBitsAndReturnsTheSecondsField) {
    const TimeCase& c = GetParam();
    // Bindings run from seconds to hours.
    const TextRun run = run_string(time_text(), c.seconds, c.minutes, c.hours);
    EXPECT_EQ(run.text, c.text) << c.id;
    EXPECT_EQ(run.result, c.result) << c.id;
}

// A double holds this value exactly, and it is the first one too large for a signed 64-bit
// integer. Its negative still fits.
const double kTwoTo63 = 9223372036854775808.0;
// Values outside the signed 64-bit range, infinities and NaN show as 00. The large values inside
// it still count: 9007199254741032 is 2 to the 53 plus 40, so its low byte is 40, and its negative
// gives 256 - 40 = 216. The widest text, 255:255:255, has 11 characters.
const TimeCase kTimeCases[] = {
    {"afternoon", 14, 5, 9, "14:05:09", 9},
    {"midnight", 0, 0, 0, "00:00:00", 0},
    {"fractions_truncate", 23, 59, 59.9, "23:59:59", 59},
    {"minus_one_is_255", -1, 0, 0, "255:00:00", 0},
    {"wraps_at_256", 256, 300, 7, "00:44:07", 7},
    {"minus_half_truncates_to_zero", -0.5, 0, 0, "00:00:00", 0},
    {"widest_text", 255, 255, 255, "255:255:255", 255},
    {"result_is_the_field_not_the_value", 1, 2, 300.75, "01:02:44", 44},
    {"negative_seconds_field", 0, 0, -255, "00:00:01", 1},
    {"large_in_range", 9007199254741032.0, 0, 0, "40:00:00", 0},
    {"large_negative_in_range", -9007199254741032.0, 0, 0, "216:00:00", 0},
    {"lowest_int64", -kTwoTo63, 0, 0, "00:00:00", 0},
    {"just_below_two_to_63", std::nextafter(kTwoTo63, 0.0), 3, 3, "00:03:03", 3},
    {"two_to_63_out_of_range", kTwoTo63, 1, 1, "00:01:01", 1},
    {"below_int64_out_of_range", std::nextafter(-kTwoTo63, -kInf), 1, 1, "00:01:01", 1},
    {"nan_fields", kNaN, kNaN, kNaN, "00:00:00", 0},
    {"plus_inf_fields", kInf, kInf, kInf, "00:00:00", 0},
    {"minus_inf_fields", -kInf, -kInf, -kInf, "00:00:00", 0},
    {"huge_fields", 1e300, -1e300, 1e300, "00:00:00", 0},
    {"nan_seconds_only", 12, 34, kNaN, "12:34:00", 0},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, TimeText, testing::ValuesIn(kTimeCases),
                         [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.id); });

// ---------------------------------------------------------------- levers

struct LeverGauge {
    const char* gauge;
    uint32_t event;
};
// The three levers take the same rows of LeverCase and differ only in the event they send, so each
// test runs through all of them.
const LeverGauge kLevers[] = {
    {"Acelerador", kEventThrottleSet}, {"Prop", kEventPropellerSet}, {"Mescla", kEventMixtureSet}};

// The lever's mouse function, as its mouse list names it.
PMOUSE_FUNCTION lever_function(const char* gauge_name) {
    // Takes the first clickable child that names a function. The loop relies on the EOL record to
    // stop, and a null list ends it at once.
    for (PMOUSERECT rect = gauge(gauge_name).mouse_rect; rect != nullptr && rect->rect_type != MOUSE_RECT_EOL; ++rect)
        if (rect->rect_type == MOUSE_RECT_CHILD && rect->mouse_function != nullptr) return rect->mouse_function;
    ADD_FAILURE() << gauge_name << " names no mouse function";
    return nullptr;
}

// Calls a mouse function the way the host does: with a MOUSECALLBACK whose
// first member is the point relative to the child's box.
BOOL32 click(PMOUSE_FUNCTION function, PIXEL x, PIXEL y, FLAGS32 flags) {
    // The function receives a pointer to the point inside a complete, zeroed MOUSECALLBACK. A lone
    // point would leave no valid memory behind it for a function that reads on into the
    // surrounding record.
    MOUSECALLBACK report{};
    report.relative_point = {x, y};
    return function(&report.relative_point, flags);
}

struct LeverCase {
    const char* id;
    PIXEL y;
    uint32_t value;
};

class LeverValue : public testing::TestWithParam<LeverCase> {};

// The number of calls is checked as well as the arguments, so a lever that sent its event twice
// would fail even with the right value.
TEST_P(LeverValue, SendsOneEventWithTheRowsValueAndReturnsFalse) {
    const LeverCase& c = GetParam();
    for (const LeverGauge& lever : kLevers) {
        PMOUSE_FUNCTION function = lever_function(lever.gauge);
        ASSERT_NE(function, nullptr);
        // The record of service calls outlives a single click, so it is emptied first; otherwise
        // the calls of the previous lever would be counted as well.
        gh::clear_service_calls();
        EXPECT_EQ(click(function, 30, c.y, MOUSE_LEFTSINGLE), 0) << c.id << " " << lever.gauge;
        const std::deque<gh::ServiceCall> calls = gh::service_calls();
        ASSERT_EQ(calls.size(), 1u) << c.id << " " << lever.gauge;
        EXPECT_EQ(calls[0].op, "trigger_key_event");
        EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{lever.event, c.value})) << c.id << " " << lever.gauge;
    }
}

// The values fit 16383 - 273 * y, held to 0..16383, with the product cut to a signed 16-bit number
// first. Row 60 gives 16383 - 16380 = 3 and row 61 falls below 0. At y = 121 the product 33033
// wraps to -32503, so the sum 48886 is held to 16383; at -121 it wraps to 32503 and the value
// drops to 0.
const LeverCase kLeverCases[] = {
    {"top_row_full", 0, 16383},
    {"second_row", 1, 16110},
    {"seventh_row", 7, 14472},
    {"row_59", 59, 276},
    {"row_60_not_zero", 60, 3},
    {"row_61_zero", 61, 0},
    {"bottom_row", 69, 0},
    {"above_box", -1, 16383},
    {"far_above_box", -120, 16383},
    {"far_below_box", 120, 0},
    {"product_wraps_negative", 121, 16383},
    {"product_wraps_positive", -121, 0},
    {"low_bits_wrap_again", 240, 16383},
    {"largest_y", 2147483647, 16383},
    {"smallest_y", -2147483647 - 1, 16383},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, LeverValue, testing::ValuesIn(kLeverCases),
                         [](const testing::TestParamInfo<LeverCase>& info) { return std::string(info.param.id); });

// All three clicks are on row 20 and must send 16383 - 5460 = 10923. The points lie at the left
// edge, far along the row and outside the box, with a click, a drag and no flag at all.
TEST(Tarvo5Levers, NeitherXNorFlagsChangeTheValue) {
    for (const LeverGauge& lever : kLevers) {
        PMOUSE_FUNCTION function = lever_function(lever.gauge);
        ASSERT_NE(function, nullptr);
        gh::clear_service_calls();
        click(function, 0, 20, MOUSE_LEFTSINGLE);
        click(function, 59, 20, MOUSE_LEFTDRAG);
        click(function, -400, 20, 0);
        const std::deque<gh::ServiceCall> calls = gh::service_calls();
        ASSERT_EQ(calls.size(), 3u) << lever.gauge;
        for (const gh::ServiceCall& call : calls)
            EXPECT_EQ(call.args, (std::vector<uint64_t>{lever.event, 16383 - 20 * 273})) << lever.gauge;
    }
}

// ---------------------------------------------------------------- SWToggle

// A placed instance of SWToggle: a copy of the module's header with its own
// parameter text, in a buffer of exactly the text's size so that a read past
// the NUL is caught natively.
class PlacedToggle {
  public:
    // Copying the header leaves the module's own record untouched, but the copy still points to
    // the same callback and mouse list, so every instance works on the module's one stored window.
    explicit PlacedToggle(const char* text) : header_(gauge("SWToggle")) {
        if (text != nullptr) {
            text_ = std::make_unique<char[]>(std::strlen(text) + 1);
            std::memcpy(text_.get(), text, std::strlen(text) + 1);
        }
        // With no text the owning pointer is empty and parameters becomes null. The text belongs
        // to this object, so the header must not be used after the object is gone.
        header_.parameters = text_.get();
    }
    void pre_install() { service(PANEL_SERVICE_PRE_INSTALL); }
    void service(SINT32 service_id) {
        // A failed ASSERT leaves only this function, not the calling test, which carries on with
        // whatever window was stored before.
        ASSERT_NE(header_.gauge_callback, nullptr);
        header_.gauge_callback(&header_, service_id, 0xDEADBEEF);
    }

  private:
    GAUGEHDR header_;
    std::unique_ptr<char[]> text_;
};

// Clicks SWToggle through its mouse list; returns the window identifiers that
// reached panel_window_toggle.
std::vector<uint64_t> toggled_windows(gh::Module& module, int clicks = 1) {
    // The module is a parameter so that the same clicks can be made on a second loaded copy, whose
    // mouse list leads to its own function and its own stored window.
    GAUGEHDR* toggle = module.gauge("SWToggle");
    std::vector<uint64_t> windows;
    if (toggle == nullptr) {
        ADD_FAILURE() << "no SWToggle";
        return windows;
    }
    PMOUSE_FUNCTION function = toggle->mouse_rect[1].mouse_function;
    if (function == nullptr) {
        ADD_FAILURE() << "SWToggle's click box names no function";
        return windows;
    }
    gh::clear_service_calls();
    for (int i = 0; i < clicks; ++i) click(function, 10, 10, MOUSE_LEFTSINGLE);
    for (const gh::ServiceCall& call : gh::service_calls()) {
        EXPECT_EQ(call.op, "panel_window_toggle");
        EXPECT_EQ(call.args.size(), 1u);
        if (!call.args.empty()) windows.push_back(call.args[0]);
    }
    // Each click must lead to exactly one call, so a lost or doubled toggle fails here whatever
    // window it named.
    EXPECT_EQ(windows.size(), static_cast<size_t>(clicks));
    return windows;
}

// Works on the shared copy of the module. If no call arrived it returns 0xBAD, a number none of
// these tests expects, so the caller fails too instead of reading past an empty vector.
uint64_t toggled_window() {
    std::vector<uint64_t> windows = toggled_windows(tarvo5());
    return windows.empty() ? 0xBAD : windows[0];
}

// The identifier as the host receives it: its 32 bits.
uint64_t as_received(int32_t window_id) { return static_cast<uint32_t>(window_id); }

struct ParameterCase {
    const char* id;
    const char* text;  // nullptr: parameters null
    bool stores;
    int32_t window_id;  // when it stores
};

class ToggleParameter : public testing::TestWithParam<ParameterCase> {};

// The stored window lasts from one test to the next, so 77 is stored first as a known state. A
// text that stores nothing then shows as 77, which sets it apart from one that stores 0.
TEST_P(ToggleParameter, ReadsTheDecimalTextAtPreInstall) {
    const ParameterCase& c = GetParam();
    PlacedToggle earlier("77");
    earlier.pre_install();
    PlacedToggle placed(c.text);
    placed.pre_install();
    EXPECT_EQ(toggled_window(), as_received(c.stores ? c.window_id : 77)) << c.id;
}

// Digits add up modulo 2 to the 32: 4294967297 gives 1, and 2147483648 gives the lowest 32-bit
// number. A text without usable digits stores 0, but an empty one stores nothing. The byte A0 is
// written as a literal of its own because a following 5 would otherwise be read as part of the
// hexadecimal escape.
const ParameterCase kParameterCases[] = {
    {"digits_then_letters", "12abc", true, 12},
    {"spaces_then_minus", "  -5", true, -5},
    {"plus_sign", "+7", true, 7},
    {"tab_and_line_feed", "\t\n42", true, 42},
    {"all_six_white_spaces", "\t\n\v\f\r 9", true, 9},
    {"leading_zeros", "007", true, 7},
    {"zero", "0", true, 0},
    {"letters_store_zero", "abc", true, 0},
    {"single_space_stores_zero", " ", true, 0},
    {"space_after_sign", "- 5", true, 0},
    {"two_signs", "--5", true, 0},
    {"high_byte_is_not_white_space", "\xA0" "5", true, 0},
    {"stops_at_first_non_digit", "12 34", true, 12},
    {"wraps_modulo_two_to_32", "4294967297", true, 1},
    {"wraps_to_lowest", "2147483648", true, -2147483647 - 1},
    {"lowest", "-2147483648", true, -2147483647 - 1},
    {"highest", "2147483647", true, 2147483647},
    {"negated_wrap", "-4294967295", true, 1},
    {"many_digits_no_overflow_trap", "99999999999999999999", true, 1661992959},
    {"empty_text_no_store", "", false, 0},
    {"null_text_no_store", nullptr, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Tarvo5, ToggleParameter, testing::ValuesIn(kParameterCases),
                         [](const testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.id); });

// The instance carries the text 5, so a store under one of these service numbers would replace 77
// and show at once.
TEST(Tarvo5Toggle, OnlyPreInstallStores) {
    PlacedToggle earlier("77");
    earlier.pre_install();
    PlacedToggle placed("5");
    for (SINT32 service_id : {0, 1, 3, 4, 6, 10, 12, 13, 15, -1, 1000}) placed.service(service_id);
    EXPECT_EQ(toggled_window(), 77u);
}

TEST(Tarvo5Toggle, NullHeaderIsPassedOver) {
    PlacedToggle earlier("77");
    earlier.pre_install();
    // The real service number is used, so the callback comes to the point where it would read the
    // header; it has to notice the null before that and leave 77 in place.
    gauge("SWToggle").gauge_callback(nullptr, PANEL_SERVICE_PRE_INSTALL, 0);
    EXPECT_EQ(toggled_window(), 77u);
}

TEST(Tarvo5Toggle, LastInstanceWithTextWins) {
    PlacedToggle first("3"), second("5");
    first.pre_install();
    second.pre_install();
    // Every instance shares the one mouse function, so either click toggles 5.
    EXPECT_EQ(toggled_windows(tarvo5(), 2), (std::vector<uint64_t>{5, 5}));
}

// Null and empty text are different inputs, a missing pointer and a pointer to a NUL, and neither
// may reset the window to 0.
TEST(Tarvo5Toggle, InstanceWithoutTextKeepsTheEarlierWindow) {
    PlacedToggle first("3"), second(nullptr), third("");
    first.pre_install();
    second.pre_install();
    third.pre_install();
    EXPECT_EQ(toggled_windows(tarvo5(), 2), (std::vector<uint64_t>{3, 3}));
}

TEST(Tarvo5Toggle, NegativeWindowReachesTheHostAsItsBits) {
    PlacedToggle placed("-5");
    placed.pre_install();
    EXPECT_EQ(toggled_window(), 0xFFFFFFFBu);
}

// The answers 2 and -1 matter most: a function that reduced the result to true or false would
// return 1 for both, and 0 and 1 alone would not show it.
TEST(Tarvo5Toggle, HandsBackWhatTheHostReturns) {
    PlacedToggle placed("8");
    placed.pre_install();
    PMOUSE_FUNCTION function = gauge("SWToggle").mouse_rect[1].mouse_function;
    ASSERT_NE(function, nullptr);
    for (BOOL32 answer : {0, 1, 2, -1}) {
        gh::set_panel_window_toggle_result(answer);
        EXPECT_EQ(click(function, 0, 0, MOUSE_LEFTSINGLE), answer);
    }
    // The answer stays set until it is changed, so without this line later clicks in the same
    // process would still get -1.
    gh::set_panel_window_toggle_result(1);
}

// A second, freshly loaded copy of the module: its window starts at 0 and its
// store does not reach the first copy.
TEST(Tarvo5Toggle, FreshModuleTogglesWindowZero) {
    namespace fs = std::filesystem;
    // One folder per test process, so that parallel runs do not meet.
    const fs::path folder =
        fs::temp_directory_path() / ("tarvo5_fresh_copy_" + std::to_string(gh::process_id()));
    std::error_code ignored;
    // Clears what an earlier process with the same number may have left, since copy_file refuses
    // to overwrite. The error is ignored because a folder that does not exist is the normal case.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    // The copy gets a path of its own because system loaders hand back the module already in
    // memory when asked for the same file again, and then both would share one stored window.
    const fs::path gau = folder / "Tarvo5fresh.gau";
    fs::copy_file(module_path("Tarvo5.gau"), gau);
    const std::string previous_dir = gh::native_module_dir();
    if (gh::modules_run_native_builds()) {
        // The native loader runs the Linux build of the same name from TARVO_MODULE_DIR.
        fs::copy_file(gh::native_code_path("Tarvo5.gau"), gh::native_code_path(gau.string(), folder.string()));
        set_environment("TARVO_MODULE_DIR", folder.string());
    }
    std::string error;
    std::unique_ptr<gh::Module> fresh = gh::load_module(gau.string(), &error);
    // The directory is put back right after loading and before the ASSERT, so a failed load cannot
    // send later loads to the temporary folder.
    if (gh::modules_run_native_builds()) set_environment("TARVO_MODULE_DIR", previous_dir);
    ASSERT_NE(fresh, nullptr) << error;

    PlacedToggle placed("42");
    // With 42 in the first copy, a window of 0 from the fresh one proves two things: its start
    // value and that the two do not share their data.
    placed.pre_install();  // the first copy's window
    EXPECT_EQ(toggled_windows(*fresh), (std::vector<uint64_t>{0}));

    GAUGEHDR fresh_instance = *fresh->gauge("SWToggle");
    char text[] = "9";
    fresh_instance.parameters = text;
    fresh_instance.gauge_callback(&fresh_instance, PANEL_SERVICE_PRE_INSTALL, 0);
    EXPECT_EQ(toggled_windows(*fresh), (std::vector<uint64_t>{9}));
    // The store of 9 in the fresh copy must not have reached the first one.
    EXPECT_EQ(toggled_window(), 42u);

    // The module is unloaded before its folder is removed, because Windows does not delete a
    // library file that is still loaded.
    fresh.reset();
    fs::remove_all(folder, ignored);
}

}  // namespace
