// The menu's three sounds: short, soft and clean, so that they sit under the music and never tire. A
// move is a tiny tick, a confirm two bright notes stepping up a fifth, a back the same kind of pair
// falling a fourth, darker.
#include "engine/audio/Synth.h"
#include "game/sounds/GameSoundsParts.h"

#include <algorithm>

namespace kt::sounds {

namespace {

constexpr float kRate = static_cast<float>(kSampleRate);

// One short note: a sine with a little of its octave and twelfth (a glassy pluck), an attack of 2 ms
// and an exponential decay of `tau` seconds, rendered for 6 tau.
void AddPluck(std::vector<float>& out, double at, float midi, float amp, float tau, float brightness) {
    const size_t start = Frames(at);
    if (start >= out.size()) return;
    const size_t length = std::min(out.size() - start, Frames(tau * 6.0f));
    const float hz = synth::MidiToHz(midi);
    synth::SinePhasor fundamental(hz, kRate), octave(2.0f * hz, kRate), twelfth(3.0f * hz, kRate);
    const size_t attack = Frames(0.002);
    const float fade = std::exp(-1.0f / (tau * kRate));
    // The overtones die three times as fast as the fundamental, so the note rounds off as it fades.
    const float fadeOvertones = std::exp(-3.0f / (tau * kRate));
    float env = amp, overtoneEnv = amp * brightness;
    for (size_t i = 0; i < length; ++i) {
        const float rise = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        const float overtones = 0.5f * octave.Next() + 0.25f * twelfth.Next();
        out[start + i] += rise * (env * fundamental.Next() + overtoneEnv * overtones);
        env *= fade;
        overtoneEnv *= fadeOvertones;
    }
}

} // namespace

std::vector<float> SynthesiseMenuMove() {
    std::vector<float> out(Frames(0.06));
    AddPluck(out, 0.0, 88.0f, 0.6f, 0.009f, 0.6f); // E7, gone in a few tens of milliseconds
    // A breath of bright noise on the attack gives the tick its edge.
    synth::Noise noise(0x4D656E75);
    synth::Biquad edge;
    edge.Set(synth::Biquad::Type::Bandpass, 5000.0f, 1.5f, kRate);
    const size_t click = Frames(0.004);
    for (size_t i = 0; i < click; ++i)
        out[i] += 0.25f * synth::Decay(static_cast<float>(i) / kRate, 0.001f) * edge.Process(noise.White());
    synth::Normalize(out, 0.2f);
    // Half a millisecond in: the noise would otherwise start on a step, an audible click of its own.
    synth::FadeIn(out, Frames(0.0005));
    synth::FadeOut(out, Frames(0.01));
    return out;
}

std::vector<float> SynthesiseMenuConfirm() {
    std::vector<float> out(Frames(0.3));
    AddPluck(out, 0.0, 84.0f, 0.5f, 0.04f, 0.7f);   // C7
    AddPluck(out, 0.055, 91.0f, 0.6f, 0.05f, 0.7f); // G7, a fifth up
    synth::Normalize(out, 0.3f);
    synth::FadeOut(out, Frames(0.02));
    return out;
}

std::vector<float> SynthesiseMenuBack() {
    std::vector<float> out(Frames(0.28));
    AddPluck(out, 0.0, 79.0f, 0.6f, 0.04f, 0.35f);  // G6
    AddPluck(out, 0.06, 74.0f, 0.55f, 0.05f, 0.3f); // D6, a fourth down
    // Darker than the confirm: the top is rolled off.
    synth::Biquad soft;
    soft.Set(synth::Biquad::Type::Lowpass, 2500.0f, 0.7f, kRate);
    for (float& s : out)
        s = soft.Process(s);
    synth::Normalize(out, 0.26f);
    synth::FadeOut(out, Frames(0.02));
    return out;
}

} // namespace kt::sounds
