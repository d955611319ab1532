// The raster's rotate and resampler on their own. The rotate: a needle-sized bitmap (opaque, with a transparent border
// and shaded so that no two neighbours are alike) turned through a sweep of angles about a
// whole-pixel pivot onto an opaque face, as the layers draw a needle. Its figure per pixel
// is per pixel visited (the rows of RotatedFootprint), the work the rotate cannot skip.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "draw/raster.h"

namespace {

constexpr int kFaceSize = 160;
constexpr int kNeedleLength = 70, kNeedleWidth = 7;
constexpr int kAngles = 24;  // one sweep, not a multiple of 90 degrees apart

gh::Image needle_bitmap() {
    gh::Image img(kNeedleLength + 2, kNeedleWidth + 2, gh::Rgba{});
    for (int y = 1; y <= kNeedleWidth; ++y)
        for (int x = 1; x <= kNeedleLength; ++x)
            img.at(x, y) = {static_cast<uint8_t>(40 + 2 * x), static_cast<uint8_t>(200 - 9 * y),
                            static_cast<uint8_t>((x * 37 + y * 11) & 0xff), 255};
    return img;
}

double angle_of(int i) { return -30.0 + i * (300.0 / kAngles) + 0.37; }

void BM_BlitRotated(benchmark::State& state) {
    const gh::Image needle = needle_bitmap();
    gh::Image face(kFaceSize, kFaceSize, gh::Rgba{30, 30, 34, 255});
    const double pivot = kFaceSize / 2, ofs_x = 10, ofs_y = (kNeedleWidth + 2) / 2;
    double visited = 0;
    for (int i = 0; i < kAngles; ++i) {
        const gh::RotatedFootprint f(kFaceSize, kFaceSize, needle.width(), needle.height(), pivot, pivot, ofs_x, ofs_y,
                                     angle_of(i));
        for (int y = f.bounds().y0; y < f.bounds().y1; ++y) {
            int x0 = 0, x1 = 0;
            f.row(y, &x0, &x1);
            visited += x1 > x0 ? x1 - x0 : 0;
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < kAngles; ++i) gh::blit_rotated(face, needle, pivot, pivot, ofs_x, ofs_y, angle_of(i), true);
        benchmark::DoNotOptimize(face.pixels().data());
    }
    state.counters["per_pixel_visited"] =
        benchmark::Counter(visited, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlitRotated)->Unit(benchmark::kMicrosecond);

// A gauge's canvas resampled to the size it is placed at, shrunk (box) and grown
// (bilinear): opaque with transparent patches, as a face with its needles. Its figure is
// per destination pixel.
void BM_Resample(benchmark::State& state) {
    const int from = 200, to = static_cast<int>(state.range(0));
    gh::Image canvas(from, from);
    for (int y = 0; y < from; ++y)
        for (int x = 0; x < from; ++x)
            canvas.at(x, y) = (x / 9 + y / 13) % 5 == 0
                                  ? gh::Rgba{}
                                  : gh::Rgba{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3),
                                             static_cast<uint8_t>((x * y) & 0xff), 255};
    const gh::Resampler resampler(from, from, to, to);
    gh::Image box(to, to);
    for (auto _ : state) {
        resampler.resample(canvas, box, box.rect());
        benchmark::DoNotOptimize(box.pixels().data());
    }
    state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(to) * to,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Resample)->Arg(150)->Arg(263)->Unit(benchmark::kMicrosecond);

}  // namespace
