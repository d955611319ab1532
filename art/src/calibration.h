// Needle pivots and calibration points, mirroring the gauge records: every
// scale mark is derived from these numbers, never placed by eye.
#pragma once

#include <cmath>
#include <numbers>
#include <span>

namespace art {

struct CalPoint {
    int x, y;        // `pt` on the face, gauge pixels
    double value;    // reading at which the needle points at pt
};

struct Dial {
    const char* name;
    int module;          // 5 for Tarvo5, 1 for tarvo1
    int face_id;         // bitmap the points lie on
    int pivot_x, pivot_y;  // needle `position`
    std::span<const CalPoint> points;
};

inline constexpr CalPoint kFuelPoints[] = {
    {57, 119, 0}, {97, 92, 10}, {145, 84, 20}, {193, 92, 30}, {229, 118, 40}};
inline constexpr CalPoint kSuctionPoints[] = {{71, 92, 2}, {220, 92, 8}};
inline constexpr CalPoint kTurnPoints[] = {
    {205, 76, -900}, {237, 110, -546}, {240, 178, 546}, {213, 220, 900}};
inline constexpr CalPoint kManifoldPoints[] = {
    {125, 267, 10}, {67, 239, 15}, {28, 185, 20}, {28, 115, 25}, {65, 58, 30}, {126, 31, 35}};
inline constexpr CalPoint kFuelFlowPoints[] = {
    {224, 43, 4}, {261, 86, 8}, {276, 138, 12}, {268, 194, 16}, {238, 240, 20}, {192, 270, 24}};
inline constexpr CalPoint kChtPoints[] = {
    {26, 56, 50}, {57, 40, 100}, {95, 32, 150}, {136, 39, 200}, {165, 57, 250}};
inline constexpr CalPoint kOilTempPoints[] = {
    {226, 56, 0}, {256, 40, 25}, {295, 32, 50}, {316, 33, 75}, {335, 37, 100}, {365, 57, 125}};
inline constexpr CalPoint kAmpsPoints[] = {{27, 255, -1}, {95, 231, 0}, {166, 256, 1}};
inline constexpr CalPoint kOilPressPoints[] = {
    {226, 256, 0}, {257, 238, 25}, {295, 232, 50}, {336, 239, 75}, {366, 257, 100}};
inline constexpr CalPoint kEgtPoints[] = {{49, 122, 500}, {143, 80, 1100}, {236, 122, 1700}};

inline constexpr Dial kFuelDial{"fuel", 5, 272, 145, 210, kFuelPoints};
inline constexpr Dial kSuctionDial{"suction", 5, 336, 152, 190, kSuctionPoints};
inline constexpr Dial kTurnDial{"turn", 1, 257, 150, 144, kTurnPoints};
inline constexpr Dial kManifoldDial{"manifold pressure", 1, 273, 150, 150, kManifoldPoints};
inline constexpr Dial kFuelFlowDial{"fuel flow", 1, 273, 150, 150, kFuelFlowPoints};
inline constexpr Dial kChtDial{"cylinder head temperature", 1, 305, 95, 145, kChtPoints};
inline constexpr Dial kOilTempDial{"oil temperature", 1, 305, 295, 145, kOilTempPoints};
inline constexpr Dial kAmpsDial{"ammeter", 1, 305, 95, 345, kAmpsPoints};
inline constexpr Dial kOilPressDial{"oil pressure", 1, 305, 295, 345, kOilPressPoints};
inline constexpr Dial kEgtDial{"exhaust gas temperature", 1, 321, 143, 210, kEgtPoints};

inline constexpr const Dial* kDials[] = {&kFuelDial,  &kSuctionDial, &kTurnDial,    &kManifoldDial,
                                         &kFuelFlowDial, &kChtDial,  &kOilTempDial, &kAmpsDial,
                                         &kOilPressDial, &kEgtDial};

// Angle of a point seen from the pivot, degrees clockwise from straight up.
inline double angle_to(const Dial& d, double x, double y) {
    return std::atan2(x - d.pivot_x, -(y - d.pivot_y)) * 180.0 / std::numbers::pi;
}
inline double angle_of(const Dial& d, const CalPoint& p) { return angle_to(d, p.x, p.y); }

// Direction of the needle for a reading: between two table points it turns
// in proportion between their directions; outside the table it holds the end.
inline double angle_for(const Dial& d, double value) {
    const auto& pts = d.points;
    if (value <= pts.front().value) return angle_of(d, pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (value <= pts[i].value) {
            const double a0 = angle_of(d, pts[i - 1]);
            double a1 = angle_of(d, pts[i]);
            while (a1 < a0) a1 += 360.0;  // the tables always turn clockwise
            const double t = (value - pts[i - 1].value) / (pts[i].value - pts[i - 1].value);
            return a0 + t * (a1 - a0);
        }
    }
    return angle_of(d, pts.back());
}

}  // namespace art
