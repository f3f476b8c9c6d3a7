// What keeping a replay of every attempt costs the frame path: recording one frame into the attempt,
// and handing a 60 s attempt (3600 frames of 60 Hz with times that differ, as the window's do: one
// segment each) to the writer at the scene switch that ends it. Against those, the writer's own work
// per attempt (the text, the temporary file, the rename, the bound), which runs off the frame path.
#include "app/replay/ReplayStore.h"
#include "app/ride/TempDir.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 3600;

kt::FrameInput Input(int i) {
    kt::FrameInput input;
    if (i % 90 < 60) input.held = {"Pump"};
    if (i % 40 < 20) input.axes["Steer"] = 0.25f + 0.001f * static_cast<float>(i % 20);
    return input;
}

double FrameTime(int i) { return 1.0 / 60.0 + 1e-6 * static_cast<double>(i % 7); }

kt::KeptAttempt SixtySeconds() {
    kt::KeptAttempt attempt;
    attempt.scene = "Park";
    attempt.contentDir = KICKTURN_CONTENT_DIR;
    attempt.completed = true;
    attempt.frames = kFrames;
    attempt.seconds = 60.0;
    for (int i = 0; i < kFrames; ++i)
        attempt.input.AddFrame(FrameTime(i), Input(i));
    return attempt;
}

// One frame into a 60 s attempt, on average over the attempt.
void BM_RecordAttemptFrame(benchmark::State& state) {
    std::vector<kt::FrameInput> inputs;
    for (int i = 0; i < kFrames; ++i)
        inputs.push_back(Input(i));
    for (auto _ : state) {
        kt::RideRecorder recorder;
        for (int i = 0; i < kFrames; ++i)
            recorder.AddFrame(FrameTime(i), inputs[i]);
        benchmark::DoNotOptimize(recorder.segmentCount());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RecordAttemptFrame)->Unit(benchmark::kMicrosecond);

// The frame that ends an attempt: the hand-over to the writer.
void BM_HandOverSixtySecondAttempt(benchmark::State& state) {
    kt::TempDir dir("kickturn-replay-bench");
    kt::ReplayStore store(dir.path());
    store.Keep(SixtySeconds()); // the writer thread is started
    store.Flush();
    for (auto _ : state) {
        state.PauseTiming();
        kt::KeptAttempt attempt = SixtySeconds();
        state.ResumeTiming();
        store.Keep(std::move(attempt));
        state.PauseTiming();
        store.Flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandOverSixtySecondAttempt)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The writer's work for one 60 s attempt, off the frame path.
void BM_WriteSixtySecondAttempt(benchmark::State& state) {
    kt::TempDir dir("kickturn-replay-bench");
    kt::ReplayStore store(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        kt::KeptAttempt attempt = SixtySeconds();
        state.ResumeTiming();
        store.Keep(std::move(attempt));
        store.Flush();
    }
}
BENCHMARK(BM_WriteSixtySecondAttempt)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
