// The tutorial's two sounds, warmer and rounder than the menu's plucks so that a player who is riding
// tells them apart from the interface: a notice is a soft mallet pair that calls the eye to a new
// panel, a confirmation a rising mallet arpeggio that ends on the octave, for a step done.
#include "engine/audio/Synth.h"
#include "game/sounds/GameSoundsParts.h"

#include <algorithm>
#include <cmath>

namespace kt::sounds {

namespace {

constexpr float kRate = static_cast<float>(kSampleRate);

// One mallet note (marimba-like): the fundamental with a quickly dying fourth partial for the strike,
// an attack of 3 ms and an exponential decay of `tau` seconds, rendered for 6 tau.
void AddMallet(std::vector<float>& out, double at, float midi, float amp, float tau) {
    const size_t start = Frames(at);
    if (start >= out.size()) return;
    const size_t length = std::min(out.size() - start, Frames(tau * 6.0f));
    const float hz = synth::MidiToHz(midi);
    synth::SinePhasor fundamental(hz, kRate), strike(4.0f * hz, kRate);
    const size_t attack = Frames(0.003);
    const float fade = std::exp(-1.0f / (tau * kRate));
    const float fadeStrike = std::exp(-8.0f / (tau * kRate)); // gone in an eighth of the note
    float env = amp, strikeEnv = 0.35f * amp;
    for (size_t i = 0; i < length; ++i) {
        const float rise = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        out[start + i] += rise * (env * fundamental.Next() + strikeEnv * strike.Next());
        env *= fade;
        strikeEnv *= fadeStrike;
    }
}

} // namespace

std::vector<float> SynthesiseTutorialNotice() {
    std::vector<float> out(Frames(0.5));
    AddMallet(out, 0.0, 76.0f, 0.6f, 0.07f);  // E5
    AddMallet(out, 0.09, 81.0f, 0.6f, 0.08f); // A5, a fourth up: "look here"
    synth::Normalize(out, 0.32f);
    synth::FadeOut(out, Frames(0.03));
    return out;
}

std::vector<float> SynthesiseTutorialConfirm() {
    std::vector<float> out(Frames(0.7));
    AddMallet(out, 0.0, 72.0f, 0.5f, 0.06f);  // C5
    AddMallet(out, 0.07, 76.0f, 0.5f, 0.06f); // E5
    AddMallet(out, 0.14, 79.0f, 0.5f, 0.07f); // G5
    AddMallet(out, 0.21, 84.0f, 0.7f, 0.1f);  // C6, held longest: done
    synth::Normalize(out, 0.36f);
    synth::FadeOut(out, Frames(0.04));
    return out;
}

} // namespace kt::sounds
