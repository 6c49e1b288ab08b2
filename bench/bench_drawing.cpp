// The table drawing: the per-frame patch a running shot costs, the full redraw
// an aiming move costs, and the whole-picture copy that shows the table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include "drawing/table_picture.h"
#include "simulation/table.h"

namespace {

// The pictures as the main window makes them, released at the end of a run.
struct Pictures {
    Pictures() {
        TableBitmap = new TBitmap(TableWidth, TableHeight);
        CreateSprites();
        std::copy(std::begin(StartLayout), std::end(StartLayout), Balls);
        PaintTable();
    }
    ~Pictures() {
        delete TableBitmap;
        TableBitmap = nullptr;
        FreeSprites();
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;
};

void BM_PaintBalls(benchmark::State& state) {
    Pictures pictures;
    int frame = 0;
    for (auto _ : state) {
        // Two pixels a frame, as at cue speed, back and forth mid-table.
        const float step = (frame++ / 40) % 2 == 0 ? 2.0f : -2.0f;
        for (TBall& b : Balls) {
            b.X += step;
            b.Y += step * 0.5f;
        }
        PaintBalls();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintBalls);

void BM_PaintTable(benchmark::State& state) {
    Pictures pictures;
    for (auto _ : state) {
        PaintTable();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintTable);

void BM_DrawOpaque960x480(benchmark::State& state) {
    TBitmap source(TableWidth, TableHeight);
    TBitmap target(TableWidth, TableHeight);
    source.Canvas()->Brush.Color = TableGreen;
    source.Canvas()->FillRect({0, 0, TableWidth, TableHeight});
    for (auto _ : state) {
        target.Canvas()->Draw(0, 0, source);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TableWidth * TableHeight * 4);
}
BENCHMARK(BM_DrawOpaque960x480);

} // namespace
