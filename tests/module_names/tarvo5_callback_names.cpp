// Tarvo5's named callbacks are functions of their own: each fuel needle's
// value callback and each lever's mouse function is its own gauge's, at an
// address of its own, even where two share one body. Linked from the module's
// own objects, so the names are the module's.
#include <gtest/gtest.h>

#include <set>

#include "tarvo5.h"

namespace {

const ELEMENT_NEEDLE* fuel_needle(const GAUGEHDR& gauge) {
    // face (root) -> needle
    const ELEMENT_HEADER* face = gauge.elements_list[0];
    return reinterpret_cast<const ELEMENT_NEEDLE*>(face->next_element[0]);
}

PMOUSE_FUNCTION lever_mouse_function(const GAUGEHDR& gauge) {
    return gauge.mouse_rect[1].mouse_function;  // the child box of the lever area
}

TEST(Tarvo5CallbackNames, EachFuelNeedleHasItsOwnValueCallback) {
    const PNEEDLE_UPDATE_CALLBACK left = fuel_needle(FuelGauge<Fuel::fuelL>::header)->update_cb;
    const PNEEDLE_UPDATE_CALLBACK right = fuel_needle(FuelGauge<Fuel::fuelR>::header)->update_cb;
    EXPECT_EQ(left, &fuelL_needle_cb);
    EXPECT_EQ(right, &fuelR_needle_cb);
    EXPECT_NE(left, right);
}

TEST(Tarvo5CallbackNames, EachLeverHasItsOwnMouseFunction) {
    const PMOUSE_FUNCTION throttle = lever_mouse_function(LeverGauge<Lever::Acelerador>::header);
    const PMOUSE_FUNCTION propeller = lever_mouse_function(LeverGauge<Lever::Prop>::header);
    const PMOUSE_FUNCTION mixture = lever_mouse_function(LeverGauge<Lever::Mescla>::header);
    EXPECT_EQ(throttle, &Acelerador_mouse_cb);
    EXPECT_EQ(propeller, &Prop_mouse_cb);
    EXPECT_EQ(mixture, &Mescla_mouse_cb);
    EXPECT_EQ((std::set<PMOUSE_FUNCTION>{throttle, propeller, mixture}).size(), 3u);
}

}  // namespace
