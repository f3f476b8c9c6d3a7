// The ride's sounds: three loops that follow the rider's speed through pitch and volume, and the
// one-shots of landing, popping off and bailing.
#include "engine/audio/Synth.h"
#include "game/sounds/GameSoundsParts.h"

#include <algorithm>
#include <cmath>

namespace kt::sounds {

using synth::Biquad;
using synth::Noise;
using synth::OnePole;
using synth::SinCycles;

namespace {

constexpr float kRate = static_cast<float>(kSampleRate);

// The per-sample factor of a decay with time constant `tau` seconds.
float DecayStep(float tau) { return std::exp(-1.0f / (std::max(tau, 1e-4f) * kRate)); }

// A struck body: a sine gliding from `startHz` towards `endHz` (time constant `glide`), rising in
// 1.5 ms and dying away with time constant `tau`.
void AddThump(std::vector<float>& out, double at, float startHz, float endHz, float glide, float tau,
              float amp) {
    const size_t start = Frames(at);
    if (start >= out.size()) return;
    const size_t length = std::min(out.size() - start, Frames(tau * 8.0f));
    const float attack = 0.0015f * kRate;
    const float glideStep = DecayStep(glide), decayStep = DecayStep(tau);
    float g = 1.0f, env = amp;
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
        phase += (endHz + (startHz - endHz) * g) / kRate;
        const float rise = std::min(1.0f, static_cast<float>(i) / attack);
        out[start + i] += env * rise * SinCycles(phase);
        g *= glideStep;
        env *= decayStep;
    }
}

// A burst of noise through a filter, rising over `attack` seconds and dying away with `tau`.
void AddNoiseBurst(std::vector<float>& out, double at, Noise& noise, Biquad::Type type, float hz, float q,
                   float attack, float tau, float amp) {
    const size_t start = Frames(at);
    if (start >= out.size()) return;
    const size_t length = std::min(out.size() - start, Frames(attack + tau * 8.0f));
    Biquad filter;
    filter.Set(type, hz, q, kRate);
    const float attackFrames = std::max(1.0f, attack * kRate);
    const float decayStep = DecayStep(tau);
    float env = amp;
    for (size_t i = 0; i < length; ++i) {
        const float rise = std::min(1.0f, static_cast<float>(i) / attackFrames);
        out[start + i] += env * rise * filter.Process(noise.White());
        if (static_cast<float>(i) >= attackFrames) env *= decayStep;
    }
}

// Ends a one-shot on silence, whatever tails its parts left.
std::vector<float> Finish(std::vector<float> clip, float peak) {
    synth::Normalize(clip, peak);
    synth::FadeOut(clip, Frames(0.02));
    return clip;
}

} // namespace

std::vector<float> SynthesiseRolling() {
    // Urethane on concrete: a low rumble with some grit in it, the faint hum of the wheels, and the
    // soft knock of a seam in the ground every half second (twice as often at full speed's pitch).
    const size_t loop = Frames(2.0), overlap = Frames(0.1);
    std::vector<float> r(loop + overlap);
    Noise noise(0x526F6C6C);
    Biquad rumble, body, grit, soften;
    rumble.Set(Biquad::Type::Lowpass, 260.0f, 0.9f, kRate);
    // Pitched up to 1.8 at full speed, any hiss above a few kHz would turn into a whistle.
    soften.Set(Biquad::Type::Lowpass, 2600.0f, 0.7f, kRate);
    body.Set(Biquad::Type::Bandpass, 130.0f, 1.4f, kRate);
    grit.Set(Biquad::Type::Bandpass, 2200.0f, 0.8f, kRate);
    OnePole wobble;
    wobble.SetCutoff(4.0f, kRate);
    synth::SinePhasor hum1(96.0f, kRate), hum2(192.0f, kRate);
    for (size_t i = 0; i < r.size(); ++i) {
        const float ground = noise.White();
        const float unevenness = 1.0f + 25.0f * wobble.Lowpass(noise.White());
        const float hum = 0.02f * hum1.Next() + 0.008f * hum2.Next();
        r[i] = 1.0f * rumble.Process(ground) * unevenness + 0.8f * body.Process(ground) +
               0.10f * soften.Process(grit.Process(noise.White())) * unevenness + hum;
    }
    for (double at = 0.23; at < 2.1; at += 0.5) {
        AddThump(r, at, 120.0f, 65.0f, 0.015f, 0.035f, 0.10f);
        AddNoiseBurst(r, at, noise, Biquad::Type::Bandpass, 900.0f, 1.0f, 0.001f, 0.01f, 0.12f);
    }
    std::vector<float> out = synth::MakeLoop(r, loop, overlap);
    synth::Normalize(out, 0.8f);
    return out;
}

std::vector<float> SynthesiseWheelSpin() {
    // Wheels spinning free: the whirr of the bearings (partials of a 12 Hz turn, so the loop holds
    // whole turns), a breath of air and a faint rattle that beats with the turn.
    const size_t loop = Frames(1.0), overlap = Frames(0.08);
    std::vector<float> r(loop + overlap);
    Noise noise(0x5768656C);
    Biquad air, rattle;
    air.Set(Biquad::Type::Bandpass, 3200.0f, 1.2f, kRate);
    rattle.Set(Biquad::Type::Bandpass, 5800.0f, 4.0f, kRate);
    synth::SinePhasor rotation(12.0f, kRate), whirr1(420.0f, kRate), whirr2(840.0f, kRate, 0.3),
        whirr3(1272.0f, kRate, 0.1);
    for (size_t i = 0; i < r.size(); ++i) {
        const float turn = 0.5f + 0.5f * rotation.Next();
        const float whirr = 0.10f * whirr1.Next() + 0.05f * whirr2.Next() + 0.03f * whirr3.Next();
        r[i] = whirr * (0.75f + 0.25f * turn) + 0.25f * air.Process(noise.White()) +
               0.35f * rattle.Process(noise.White()) * turn;
    }
    std::vector<float> out = synth::MakeLoop(r, loop, overlap);
    synth::Normalize(out, 0.6f);
    return out;
}

std::vector<float> SynthesiseGrind() {
    // Steel on steel: a rough scrape ringing three inharmonic resonances of the rail, with grit that
    // comes and goes and the board's low buzz under it.
    const size_t loop = Frames(1.5), overlap = Frames(0.1);
    std::vector<float> r(loop + overlap);
    Noise noise(0x4772696E);
    Biquad ring[3], scrape, buzz, air;
    const float ringHz[3] = {1180.0f, 2710.0f, 4230.0f};
    const float ringGain[3] = {1.0f, 0.8f, 0.5f};
    for (int k = 0; k < 3; ++k)
        ring[k].Set(Biquad::Type::Bandpass, ringHz[k], 16.0f, kRate);
    scrape.Set(Biquad::Type::Highpass, 1800.0f, 0.7f, kRate);
    buzz.Set(Biquad::Type::Lowpass, 180.0f, 1.0f, kRate);
    air.Set(Biquad::Type::Lowpass, 8000.0f, 0.7f, kRate);
    OnePole gritEnvelope;
    gritEnvelope.SetCutoff(18.0f, kRate);
    for (size_t i = 0; i < r.size(); ++i) {
        const float grit = 0.55f + 20.0f * std::abs(gritEnvelope.Lowpass(noise.White()));
        const float excitation = noise.White() * grit;
        float rings = 0.0f;
        for (int k = 0; k < 3; ++k)
            rings += ringGain[k] * ring[k].Process(excitation);
        r[i] =
            2.2f * rings + 0.22f * scrape.Process(noise.White()) * grit + 0.5f * buzz.Process(noise.White());
        r[i] = air.Process(synth::SoftClip(1.5f * r[i]));
    }
    std::vector<float> out = synth::MakeLoop(r, loop, overlap);
    synth::Normalize(out, 0.85f);
    return out;
}

std::vector<float> SynthesiseLand() {
    // Four wheels hitting the ground at once: a deep thump, the slap of the deck and a short rattle.
    std::vector<float> out(Frames(0.5));
    Noise noise(0x4C616E64);
    AddThump(out, 0.0, 130.0f, 45.0f, 0.03f, 0.09f, 1.0f);
    AddNoiseBurst(out, 0.0, noise, Biquad::Type::Lowpass, 1600.0f, 0.7f, 0.001f, 0.03f, 1.2f);
    AddNoiseBurst(out, 0.002, noise, Biquad::Type::Bandpass, 850.0f, 1.3f, 0.0005f, 0.008f, 1.5f);
    AddNoiseBurst(out, 0.02, noise, Biquad::Type::Bandpass, 3200.0f, 2.0f, 0.005f, 0.05f, 0.25f);
    return Finish(std::move(out), 0.95f);
}

std::vector<float> SynthesiseTakeOff() {
    // The ollie's pop: the tail cracking on the ground, the knock of the wooden deck, and the scuff
    // of a shoe dragging up the grip tape.
    std::vector<float> out(Frames(0.35));
    Noise noise(0x506F7021);
    AddNoiseBurst(out, 0.0, noise, Biquad::Type::Bandpass, 2600.0f, 0.9f, 0.0003f, 0.004f, 2.0f);
    AddThump(out, 0.0, 260.0f, 230.0f, 0.01f, 0.035f, 0.7f);
    AddThump(out, 0.0, 560.0f, 560.0f, 0.01f, 0.02f, 0.35f);
    AddNoiseBurst(out, 0.03, noise, Biquad::Type::Bandpass, 4500.0f, 0.7f, 0.03f, 0.05f, 0.35f);
    return Finish(std::move(out), 0.85f);
}

std::vector<float> SynthesiseCrash() {
    // A bail: the body hits the ground, the board clatters away in ever smaller knocks, and scrapes.
    std::vector<float> out(Frames(1.3));
    Noise noise(0x43726173);
    AddThump(out, 0.0, 95.0f, 40.0f, 0.05f, 0.13f, 1.0f);
    AddNoiseBurst(out, 0.0, noise, Biquad::Type::Lowpass, 600.0f, 0.7f, 0.002f, 0.08f, 1.6f);
    double at = 0.09;
    float strength = 0.85f;
    for (int knock = 0; knock < 7; ++knock) {
        const float hz = noise.Range(190.0f, 520.0f);
        AddThump(out, at, hz * 1.1f, hz, 0.01f, 0.03f, strength);
        AddNoiseBurst(out, at, noise, Biquad::Type::Bandpass, noise.Range(1400.0f, 2600.0f), 1.1f, 0.0005f,
                      0.01f, strength * 1.2f);
        at += noise.Range(0.06f, 0.19f);
        strength *= 0.8f;
    }
    AddNoiseBurst(out, 0.12, noise, Biquad::Type::Bandpass, 1300.0f, 0.8f, 0.08f, 0.18f, 0.35f);
    return Finish(std::move(out), 0.95f);
}

} // namespace kt::sounds
