// The value callbacks of tarvo1, called through the module's own records the
// way the host calls them: a copy of the element with its binding filled in.
//
// Each needle callback is a few double operations followed by the limits of
// its dial. The rows whose id ends in "rounding" have answers that depend on
// the last bit of every step. Three of them tell a build that rounds each step
// to a double from one that keeps the steps in x87 extended precision: CHT
// 811.89 and 939.45 and oil temperature 715.54 come out one bit off there (a
// module built with -mfpmath=387 fails exactly these), and CHT 811.89 also
// catches a division by 1.8 in place of the multiplication by the stored 5/9.
// Under Wine these rows run against the real 32-bit tarvo1.gau.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "module/element_tree.h"
#include "test_support.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every element of a gauge, parents before children.
std::vector<PELEMENT_HEADER> elements_of(const GAUGEHDR* gauge) {
    std::vector<PELEMENT_HEADER> found;
    gh::for_each_element(root_of(gauge), [&](PELEMENT_HEADER e, int) {
        found.push_back(e);
        return found.size() < 64 ? gh::ElementWalk::Descend : gh::ElementWalk::Stop;
    });
    return found;
}

// The element of `kind` in `gauge_name` whose binding names `token`.
template <typename Element>
Element* element_bound_to(const char* gauge_name, ENUM kind, ENUM token) {
    GAUGEHDR* gauge = tarvo1().gauge(gauge_name);
    if (!gauge) return nullptr;
    for (PELEMENT_HEADER e : elements_of(gauge)) {
        if (e->element_type != kind) continue;
        auto* element = reinterpret_cast<Element*>(e);
        if (element->source_var.id == token) return element;
    }
    return nullptr;
}

// What the host does at an update: fill the binding, call the callback.
template <typename Element>
double call_with(const Element& record, double value) {
    Element copy = record;
    copy.source_var.var_value.n = value;
    return copy.update_cb(&copy);
}

// Exact comparison, printed with every digit that matters.
::testing::AssertionResult same_double(double want, double got) {
    if (std::isnan(want) ? std::isnan(got) : want == got) return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "want %.17g, got %.17g", want, got);
    return ::testing::AssertionFailure() << text;
}

struct NeedleCase {
    const char* id;
    const char* gauge;
    ENUM token;  // the needle's host variable
    double value;
    double want;
};

// Each needle is found by its host variable, in the unit the host delivers.
const NeedleCase kNeedleCases[] = {
    {"turn_right_past_stop", "Turn", kVarTurnRate, 950, 900},
    {"turn_left_past_stop", "Turn", kVarTurnRate, -950, -900},
    {"turn_right_stop_exact", "Turn", kVarTurnRate, 900, 900},
    {"turn_left_stop_exact", "Turn", kVarTurnRate, -900, -900},
    {"turn_inside", "Turn", kVarTurnRate, 123.4, 123.4},
    {"turn_level", "Turn", kVarTurnRate, 0, 0},
    {"turn_nan_full_left", "Turn", kVarTurnRate, kNaN, -900},
    {"turn_plus_inf", "Turn", kVarTurnRate, kInf, 900},
    {"turn_minus_inf", "Turn", kVarTurnRate, -kInf, -900},

    {"mp_sea_level_rounding", "ManFF", kVarManifoldPressurePsf, 2116.22, 29.921234579999997},
    {"mp_zero", "ManFF", kVarManifoldPressurePsf, 0, 10},
    {"mp_product_just_below_10", "ManFF", kVarManifoldPressurePsf, 707.26, 10},
    {"mp_product_just_above_10", "ManFF", kVarManifoldPressurePsf, 707.27, 10.00009053},
    {"mp_product_just_above_35", "ManFF", kVarManifoldPressurePsf, 2475.43, 35},
    {"mp_high", "ManFF", kVarManifoldPressurePsf, 3000, 35},
    {"mp_nan", "ManFF", kVarManifoldPressurePsf, kNaN, 10},
    {"mp_plus_inf", "ManFF", kVarManifoldPressurePsf, kInf, 35},
    {"mp_minus_inf", "ManFF", kVarManifoldPressurePsf, -kInf, 10},

    {"ff_10_gph", "ManFF", kVarFuelFlowPph, 60, 10},
    {"ff_top_exact", "ManFF", kVarFuelFlowPph, 144, 24},
    {"ff_above_top", "ManFF", kVarFuelFlowPph, 150, 24},
    {"ff_bottom_exact", "ManFF", kVarFuelFlowPph, 24, 4},
    {"ff_below_bottom", "ManFF", kVarFuelFlowPph, 23.9, 4},
    {"ff_nan", "ManFF", kVarFuelFlowPph, kNaN, 4},
    {"ff_plus_inf", "ManFF", kVarFuelFlowPph, kInf, 24},
    {"ff_minus_inf", "ManFF", kVarFuelFlowPph, -kInf, 4},

    {"cht_392F_rounding", "Engine", kVarChtRankine, 851.67, 199.99999999999997},
    {"cht_177_9C_rounding", "Engine", kVarChtRankine, 811.89, 177.9},
    {"cht_248_8C_rounding", "Engine", kVarChtRankine, 939.45, 248.76666666666668},
    {"cht_freezing_below_dial", "Engine", kVarChtRankine, 491.67, 50},
    {"cht_hot", "Engine", kVarChtRankine, 1000, 250},
    {"cht_nan", "Engine", kVarChtRankine, kNaN, 50},
    {"cht_plus_inf", "Engine", kVarChtRankine, kInf, 250},
    {"cht_minus_inf", "Engine", kVarChtRankine, -kInf, 50},

    {"oiltemp_freezing_exact_zero", "Engine", kVarOilTempRankine, 491.67, 0},
    {"oiltemp_212F_rounding", "Engine", kVarOilTempRankine, 671.67, 99.99999999999997},
    {"oiltemp_124C_rounding", "Engine", kVarOilTempRankine, 715.54, 124.37222222222219},
    {"oiltemp_cold", "Engine", kVarOilTempRankine, 400, 0},
    {"oiltemp_hot", "Engine", kVarOilTempRankine, 1000, 125},
    {"oiltemp_nan", "Engine", kVarOilTempRankine, kNaN, 0},
    {"oiltemp_plus_inf", "Engine", kVarOilTempRankine, kInf, 125},
    {"oiltemp_minus_inf", "Engine", kVarOilTempRankine, -kInf, 0},

    {"amps_full_scale", "Engine", kVarAmmeter, 655.35, 1},
    {"amps_half_charge", "Engine", kVarAmmeter, 327.675, 0.5},
    {"amps_past_full", "Engine", kVarAmmeter, 1000, 1},
    {"amps_full_discharge", "Engine", kVarAmmeter, -655.35, -1},
    {"amps_past_discharge", "Engine", kVarAmmeter, -700, -1},
    {"amps_zero", "Engine", kVarAmmeter, 0, 0},
    {"amps_nan", "Engine", kVarAmmeter, kNaN, -1},
    {"amps_plus_inf", "Engine", kVarAmmeter, kInf, 1},
    {"amps_minus_inf", "Engine", kVarAmmeter, -kInf, -1},

    {"oilpress_50_psi", "Engine", kVarOilPressurePsf, 7200, 50},
    {"oilpress_top_exact", "Engine", kVarOilPressurePsf, 14400, 100},
    {"oilpress_negative", "Engine", kVarOilPressurePsf, -5, 0},
    {"oilpress_high", "Engine", kVarOilPressurePsf, 20000, 100},
    {"oilpress_nan", "Engine", kVarOilPressurePsf, kNaN, 0},
    {"oilpress_plus_inf", "Engine", kVarOilPressurePsf, kInf, 100},
    {"oilpress_minus_inf", "Engine", kVarOilPressurePsf, -kInf, 0},

    {"egt_straight_up", "Egt", kVarEgtRankine, 1559.67, 1100},
    {"egt_inside", "Egt", kVarEgtRankine, 1800, 1340.33},
    {"egt_zero", "Egt", kVarEgtRankine, 0, 500},
    {"egt_high", "Egt", kVarEgtRankine, 3000, 1700},
    {"egt_difference_just_below_500", "Egt", kVarEgtRankine, 959.67, 500},
    {"egt_top", "Egt", kVarEgtRankine, 2159.67, 1700},
    {"egt_difference_just_above_1700", "Egt", kVarEgtRankine, 2159.68, 1700},
    {"egt_nan", "Egt", kVarEgtRankine, kNaN, 500},
    {"egt_plus_inf", "Egt", kVarEgtRankine, kInf, 1700},
    {"egt_minus_inf", "Egt", kVarEgtRankine, -kInf, 500},
};

void PrintTo(const NeedleCase& c, std::ostream* os) { *os << c.id; }

class NeedleCallback : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleCallback, GivesTheDialReading) {
    const NeedleCase& c = GetParam();
    auto* needle = element_bound_to<ELEMENT_NEEDLE>(c.gauge, ELEMENT_TYPE_NEEDLE, c.token);
    ASSERT_NE(needle, nullptr) << c.gauge << " has no needle on variable " << c.token;
    ASSERT_NE(needle->update_cb, nullptr);
    EXPECT_TRUE(same_double(c.want, call_with(*needle, c.value)));
}

INSTANTIATE_TEST_SUITE_P(Tarvo1, NeedleCallback, ::testing::ValuesIn(kNeedleCases),
                         [](const auto& info) { return std::string(info.param.id); });

struct IconCase {
    const char* id;
    const char* gauge;
    ENUM token;
    double value;
    double want;
};

// The turn coordinator flag: passed through untouched. The flap handle:
// truncated toward zero, 0 / 8192 / 16384 give states 0 / 1 / 2, everything
// else the handle up, including values no integer type can hold.
const IconCase kIconCases[] = {
    {"flag_state_0", "Turn", kVarTurnFlag, 0, 0},
    {"flag_state_1", "Turn", kVarTurnFlag, 1, 1},
    {"flag_fraction_untouched", "Turn", kVarTurnFlag, 0.75, 0.75},
    {"flag_negative_untouched", "Turn", kVarTurnFlag, -3.25, -3.25},
    {"flag_large_untouched", "Turn", kVarTurnFlag, 1e300, 1e300},
    {"flag_nan_untouched", "Turn", kVarTurnFlag, kNaN, kNaN},
    {"flag_inf_untouched", "Turn", kVarTurnFlag, kInf, kInf},

    {"flap_up", "Flap", kVarFlapHandle, 0, 0},
    {"flap_middle", "Flap", kVarFlapHandle, 8192, 1},
    {"flap_down", "Flap", kVarFlapHandle, 16384, 2},
    {"flap_middle_truncated", "Flap", kVarFlapHandle, 8192.7, 1},
    {"flap_down_truncated", "Flap", kVarFlapHandle, 16384.9, 2},
    {"flap_just_below_middle", "Flap", kVarFlapHandle, 8191.99, 0},
    {"flap_just_below_down", "Flap", kVarFlapHandle, 16383, 0},
    {"flap_between_up_and_middle", "Flap", kVarFlapHandle, 4096, 0},
    {"flap_past_down", "Flap", kVarFlapHandle, 24576, 0},
    {"flap_small_negative", "Flap", kVarFlapHandle, -0.5, 0},
    {"flap_negative_middle", "Flap", kVarFlapHandle, -8192, 0},
    {"flap_nan", "Flap", kVarFlapHandle, kNaN, 0},
    {"flap_plus_inf", "Flap", kVarFlapHandle, kInf, 0},
    {"flap_minus_inf", "Flap", kVarFlapHandle, -kInf, 0},
    {"flap_huge", "Flap", kVarFlapHandle, 1e300, 0},
    {"flap_huge_negative", "Flap", kVarFlapHandle, -1e300, 0},
    // a conversion that wrapped modulo 2^32 would see 8192 and 16384 here
    {"flap_2_pow_32_plus_middle", "Flap", kVarFlapHandle, 4294975488.0, 0},
    {"flap_2_pow_32_plus_down", "Flap", kVarFlapHandle, 4294983680.0, 0},
    {"flap_int32_max_edge", "Flap", kVarFlapHandle, 2147483647.5, 0},
    {"flap_int32_min_edge", "Flap", kVarFlapHandle, -2147483648.5, 0},
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.id; }

class IconCallback : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconCallback, GivesTheState) {
    const IconCase& c = GetParam();
    auto* icon = element_bound_to<ELEMENT_ICON>(c.gauge, ELEMENT_TYPE_ICON, c.token);
    ASSERT_NE(icon, nullptr) << c.gauge << " has no icon on variable " << c.token;
    ASSERT_NE(icon->update_cb, nullptr);
    EXPECT_TRUE(same_double(c.want, call_with(*icon, c.value)));
}

INSTANTIATE_TEST_SUITE_P(Tarvo1, IconCallback, ::testing::ValuesIn(kIconCases),
                         [](const auto& info) { return std::string(info.param.id); });

// Every needle of the module, whatever its conversion: a NaN and -inf show
// the first value of its own calibration table, +inf the last, and the call
// leaves the element exactly as it found it.
TEST(Tarvo1Needles, HoldAtTheEndsOfTheirOwnTableAndWriteNothing) {
    std::set<ENUM> tokens;
    for (GAUGEHDR* gauge : tarvo1().gauges()) {
        for (PELEMENT_HEADER e : elements_of(gauge)) {
            if (e->element_type != ELEMENT_TYPE_NEEDLE) continue;
            const auto& needle = *reinterpret_cast<ELEMENT_NEEDLE*>(e);
            SCOPED_TRACE(std::string(gauge->gauge_name) + " needle on " + std::to_string(needle.source_var.id));
            tokens.insert(needle.source_var.id);
            ASSERT_NE(needle.update_cb, nullptr);
            ASSERT_GE(needle.nonlinearity_table_size, 2u);
            const double first = needle.nonlinearity_table[0].value;
            const double last = needle.nonlinearity_table[needle.nonlinearity_table_size - 1].value;
            EXPECT_TRUE(same_double(first, call_with(needle, kNaN)));
            EXPECT_TRUE(same_double(first, call_with(needle, -kInf)));
            EXPECT_TRUE(same_double(last, call_with(needle, kInf)));

            ELEMENT_NEEDLE copy = needle;
            copy.source_var.var_value.n = 1234.5;
            unsigned char before[sizeof copy];
            std::memcpy(before, &copy, sizeof copy);
            copy.update_cb(&copy);
            EXPECT_EQ(std::memcmp(before, &copy, sizeof copy), 0) << "the callback wrote into its element";
        }
    }
    EXPECT_EQ(tokens, (std::set<ENUM>{70, 391, 421, 415, 416, 352, 418, 413}));
}

// The standard routines named by any of the five headers serve Turn's root,
// never the calling gauge's own, and pass install's and generate's argument
// through untouched.
TEST(Tarvo1Routines, EveryHeaderDrivesTurnsRoot) {
    GAUGEHDR* turn = tarvo1().gauge("Turn");
    ASSERT_NE(turn, nullptr);
    const uint64_t turn_root = reinterpret_cast<uintptr_t>(root_of(turn));
    for (const char* name : {"Egt", "Engine", "Flap", "ManFF", "Turn"}) {
        SCOPED_TRACE(name);
        GAUGEHDR* gauge = tarvo1().gauge(name);
        ASSERT_NE(gauge, nullptr);
        gh::clear_service_calls();
        gauge->kill_routine();
        gauge->generate_routine(0xFFFFFFFF);
        gauge->install_routine(nullptr);
        const auto& calls = gh::service_calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].op, "element_list_kill");
        EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{turn_root}));
        EXPECT_EQ(calls[1].op, "element_list_generate");
        EXPECT_EQ(calls[1].args, (std::vector<uint64_t>{turn_root, 0xFFFFFFFF}));
        EXPECT_EQ(calls[2].op, "element_list_install");
        EXPECT_EQ(calls[2].args, (std::vector<uint64_t>{turn_root, 0}));
    }
}

}  // namespace
