// The audio system's share of a frame: eight sources playing (four looping clips, one streamed clip,
// three idle) with a one-shot every tenth frame, synced and rendered through the loopback device at
// 48 kHz, against the same world with no audio system in the same run.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures how much longer an engine frame takes when audio is synced and mixed. Both benchmarks
// make the same eight sources and go through the same Run loop; what sets them apart is that one
// first opens the audio service on the loopback output and registers the three clips the sources
// name. The difference between them is thus the audio share, with the cost of the objects
// themselves cancelled out.
constexpr int kRate = 48000;

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

std::vector<float> Noise(double seconds, uint64_t seed) {
    kt::synth::Noise noise(seed);
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (float& s : samples)
        s = 0.3f * noise.White();
    return samples;
}

std::vector<kt::AudioSource*> MakeSources() {
    std::vector<kt::AudioSource*> sources;
    for (int i = 0; i < 8; ++i) {
        auto* source = kt::GameObject::Create("Speaker")->AddComponent<kt::AudioSource>();
        source->clip = {i < 4 ? "Loop" : i == 4 ? "Stream" : "Shot"};
        source->loop = true;
        source->pitch = 0.8f + 0.1f * i;
        sources.push_back(source);
    }
    return sources;
}

// Starts the first five sources, which are the four loops and the stream, and runs one untimed
// frame so that starting them is not measured. Sources 5 and 6 stay silent; source 7 serves the
// one-shots.
void Run(benchmark::State& state, kt::Engine& engine, std::vector<kt::AudioSource*>& sources) {
    for (int i = 0; i < 5; ++i)
        sources[i]->Play();
    engine.Frame(1.0 / 60.0);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 10 == 0) sources[7]->PlayOneShot({"Shot"});
        engine.Frame(1.0 / 60.0);
    }
}

void BM_AudioFrame_Loopback8Sources(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    kt::AudioSystem& audio = engine.Service<kt::AudioSystem>();
    audio.Open(kt::AudioOutputOptions::LoopbackOnly());
    (void)audio.clips().AddPcm("Loop", 1, kRate, Noise(2.0, 1));
    (void)audio.clips().AddPcm("Shot", 1, kRate, Noise(0.3, 2));
    (void)audio.clips().AddStreamed("Stream", 2, kRate, [] {
        // The generator is shared so that copies of the reader go on with one sequence; a newly
        // made reader starts again from seed 3.
        auto noise = std::make_shared<kt::synth::Noise>(3);
        return kt::AudioStreamReader([noise](std::span<float> out) {
            for (float& s : out)
                s = 0.2f * noise->White();
            // The count is in frames: 960 interleaved stereo floats are 480 frames.
            return out.size() / 2;
        });
    });
    auto sources = MakeSources();
    Run(state, engine, sources);
}
BENCHMARK(BM_AudioFrame_Loopback8Sources);

void BM_AudioFrame_NoAudioSystem(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    auto sources = MakeSources();
    Run(state, engine, sources);
}
BENCHMARK(BM_AudioFrame_NoAudioSystem);

} // namespace
