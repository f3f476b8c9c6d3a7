// The five reward chimes: bell-like arpeggios up a major chord, each level with more notes, higher,
// longer and louder, the top ones with a ringing chord and a sparkle at the end.
#include "engine/audio/Synth.h"
#include "game/sounds/GameSoundsParts.h"

#include <algorithm>
#include <cmath>

namespace kt::sounds {

namespace {

constexpr float kRate = static_cast<float>(kSampleRate);

// A small bell: a few inharmonic partials, the higher ones dying sooner. The partials are phasors
// turned side by side in single precision (they fit one vector register), which keeps start-up
// synthesis cheap; over a bell's few seconds their amplitude drifts by well under a percent.
void AddBell(std::vector<float>& out, double at, float midi, float amp, float tau) {
    constexpr int kPartials = 4;
    constexpr float ratio[kPartials] = {1.0f, 2.0f, 3.01f, 4.17f};
    constexpr float level[kPartials] = {1.0f, 0.45f, 0.22f, 0.12f};
    constexpr float life[kPartials] = {1.0f, 0.6f, 0.4f, 0.25f};
    const size_t start = Frames(at);
    if (start >= out.size()) return;
    // Rendered until the longest partial is 70 dB down.
    const size_t length = std::min(out.size() - start, Frames(tau * 8.0f));
    const float hz = synth::MidiToHz(midi);
    alignas(16) float c[kPartials], s[kPartials], cw[kPartials], sw[kPartials], env[kPartials],
        fade[kPartials];
    for (int p = 0; p < kPartials; ++p) {
        const double step = static_cast<double>(hz * ratio[p]) / kRate;
        cw[p] = synth::SinCycles(step + 0.25);
        sw[p] = synth::SinCycles(step);
        c[p] = 1.0f;
        s[p] = 0.0f;
        env[p] = hz * ratio[p] < kRate * 0.45f ? amp * level[p] : 0.0f;
        fade[p] = std::exp(-1.0f / (tau * life[p] * kRate));
    }
    const size_t attack = Frames(0.002);
    for (size_t i = 0; i < length; ++i) {
        float sum = 0.0f;
        for (int p = 0; p < kPartials; ++p) {
            const float nc = c[p] * cw[p] - s[p] * sw[p];
            s[p] = s[p] * cw[p] + c[p] * sw[p];
            c[p] = nc;
            sum += env[p] * s[p];
            env[p] *= fade[p];
        }
        out[start + i] += i < attack ? sum * static_cast<float>(i) / static_cast<float>(attack) : sum;
    }
}

struct RewardShape {
    std::vector<float> notes; // MIDI, played one after another
    double spacing;           // seconds between notes
    std::vector<float> chord; // struck together after the last note (empty: none)
    float chordLevel;         // of each chord note, against 0.6 for the run's notes
    double length;            // seconds
    float peak;
    bool sparkle;
};

RewardShape ShapeOf(int level) {
    switch (level) {
    case 1: return {{76, 79}, 0.08, {}, 0.0f, 0.7, 0.45f, false};
    case 2: return {{72, 76, 79}, 0.075, {}, 0.0f, 0.85, 0.55f, false};
    case 3: return {{72, 76, 79, 84}, 0.07, {}, 0.0f, 1.1, 0.7f, false};
    case 4: return {{67, 72, 76, 79, 84}, 0.065, {84, 88}, 0.3f, 1.35, 0.78f, true};
    default: return {{72, 76, 79, 84, 88, 91}, 0.06, {84, 88, 91, 96}, 0.18f, 1.8, 0.88f, true};
    }
}

} // namespace

std::vector<float> SynthesiseReward(int level) {
    const RewardShape shape = ShapeOf(std::clamp(level, 1, 5));
    std::vector<float> out(Frames(shape.length));
    const float tau = static_cast<float>(shape.length) / 5.0f;
    double at = 0.0;
    for (size_t i = 0; i < shape.notes.size(); ++i) {
        // Later notes ring a little longer, so the run lands on its top note.
        const float ring =
            tau * (0.6f + 0.4f * static_cast<float>(i + 1) / static_cast<float>(shape.notes.size()));
        AddBell(out, at, shape.notes[i], 0.6f, ring);
        at += shape.spacing;
    }
    for (float note : shape.chord)
        AddBell(out, at, note, shape.chordLevel, tau * 1.2f);
    if (shape.sparkle) {
        synth::Noise noise(0x53706B6C + static_cast<uint64_t>(level));
        synth::Biquad air;
        air.Set(synth::Biquad::Type::Bandpass, 9000.0f, 2.0f, kRate);
        const size_t from = Frames(at);
        const float fade = std::exp(-1.0f / (tau * kRate));
        float env = 0.25f;
        synth::SinePhasor flicker(23.0f, kRate);
        for (size_t i = from; i < out.size(); ++i) {
            // Little glints of high noise, fading over the chord.
            const float glint = 0.5f + 0.5f * flicker.Next();
            out[i] += env * glint * glint * air.Process(noise.White());
            env *= fade;
        }
    }
    synth::Normalize(out, shape.peak);
    synth::FadeOut(out, Frames(0.05));
    return out;
}

} // namespace kt::sounds
