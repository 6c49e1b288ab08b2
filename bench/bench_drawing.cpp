// The table drawing: the per-frame patch a running shot costs, the full redraw
// an aiming move costs, and the whole-picture copy that shows the table.

#include <benchmark/benchmark.h>

#include "drawing/table_picture.h"
#include "simulation/table.h"

namespace {

// The pictures as the main window makes them, released at the end of a run.
struct Pictures {
    Pictures() {
        TableBitmap = new TBitmap(TableWidth, TableHeight);
        for (int i = 0; i < 3; ++i) {
            Sprites[i] = new TBitmap(SpriteSize, SpriteSize);
        }
        Sprites[EraseTileIndex] = new TBitmap(EraseTileSize, EraseTileSize);
        MakeSprites();
        Balls[0] = {360.0f, 160.0f, 0.0f, 0.0f};
        Balls[1] = {470.0f, 300.0f, 0.0f, 0.0f};
        Balls[2] = {580.0f, 160.0f, 0.0f, 0.0f};
        PaintTable();
    }
    ~Pictures() {
        delete TableBitmap;
        TableBitmap = nullptr;
        for (TBitmap*& s : Sprites) {
            delete s;
            s = nullptr;
        }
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
    TBitmap source(960, 480);
    TBitmap target(960, 480);
    source.Canvas()->Brush.Color = TableGreen;
    source.Canvas()->FillRect({0, 0, 960, 480});
    for (auto _ : state) {
        target.Canvas()->Draw(0, 0, source);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 960 * 480 * 4);
}
BENCHMARK(BM_DrawOpaque960x480);

} // namespace
