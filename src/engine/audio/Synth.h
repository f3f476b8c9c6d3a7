// A small toolkit for synthesising sound: oscillators, seeded noise, envelopes, filters and buffer
// helpers (mixing, normalising, fades, seamless loops).
//
// Everything works one sample at a time on floats in [-1, 1] at a sample rate the caller gives, so the
// same pieces build short clips at start-up and streams chunk by chunk while they play. Noise comes
// from a generator seeded by the caller and separate from the simulation's `Random`: making a sound
// never moves the game's random stream, and the same seed gives the same sound. The per-sample sine
// is a polynomial (or, at a fixed frequency, a turning phasor) rather than std::sin, for speed:
// start-up synthesis runs a few million of them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kt::synth {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// sin(2 pi phase) for any phase in cycles, accurate to about 1e-6. Inline: the innermost call of
// every oscillator.
inline float SinCycles(double phase) {
    // Reduce to x in [-0.5, 0.5) cycles (by integer conversion: std::floor is a library call on
    // baseline x86-64), fold to [-0.25, 0.25] (sin(pi - a) = sin(a)), then an odd polynomial in the
    // angle (Taylor to the 11th power: error below 1e-6 on [-pi/2, pi/2]) evaluated in two halves.
    const double shifted = phase + 0.5;
    long long whole = static_cast<long long>(shifted);
    whole -= shifted < static_cast<double>(whole) ? 1 : 0;
    double x = shifted - static_cast<double>(whole) - 0.5;
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    const double a = x * 6.283185307179586;
    const double a2 = a * a, a4 = a2 * a2;
    const double low = 1.0 - a2 / 6 + a4 / 120;
    const double high = -1.0 / 5040 + a2 / 362880 - a4 / 39916800;
    return static_cast<float>(a * (low + a4 * a2 * high));
}

// Equal-tempered pitch: MIDI note 69 is A 440 Hz.
float MidiToHz(float note);
// Smooth saturation: about x for small x, approaching +-1; keeps peaks inside [-1, 1].
float SoftClip(float x);
// exp(-t / tau) for t >= 0 (1 before 0): the decay of a struck or plucked sound.
float Decay(float t, float tau);

// A seeded source of noise (splitmix64). Copy it to replay the same noise.
class Noise {
public:
    explicit Noise(uint64_t seed = 1) : state_(seed) {}
    uint64_t NextU64() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    float Uniform() { return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f); } // [0, 1)
    float Range(float min, float max) { return min + (max - min) * Uniform(); }            // [min, max)
    float White() { return 2.0f * Uniform() - 1.0f; }                                      // [-1, 1)
    float Pink();  // about -3 dB per octave, mostly within [-1, 1]
    float Brown(); // about -6 dB per octave (leaky integration), within [-1, 1]

private:
    uint64_t state_;
    float pink_[7] = {};
    float brown_ = 0.0f;
};

enum class Wave { Sine, Triangle, Saw, Square };

// A phase-accumulating oscillator. Saw and square are band-limited (PolyBLEP), so they stay clean at
// high notes; the phase is kept in double so long streams do not drift.
class Oscillator {
public:
    Wave wave = Wave::Sine;
    float frequency = 440.0f; // Hz
    float pulseWidth = 0.5f;  // square only: fraction of the cycle spent high, 0.05..0.95
    double phase = 0.0;       // cycles, 0..1

    Oscillator() = default;
    Oscillator(Wave w, float hz, double startPhase = 0.0) : wave(w), frequency(hz), phase(startPhase) {}
    float Next(float sampleRate);
};

// A sine of fixed frequency made by turning a phasor a fixed angle per sample: a few multiplies
// instead of a polynomial, for the steady partials of bells and hums.
class SinePhasor {
public:
    SinePhasor() = default;
    SinePhasor(float hz, float sampleRate, double startPhase = 0.0);
    float Next() {
        const double c = c_ * cw_ - s_ * sw_;
        s_ = s_ * cw_ + c_ * sw_;
        c_ = c;
        return static_cast<float>(s_);
    }

private:
    double c_ = 1.0, s_ = 0.0, cw_ = 1.0, sw_ = 0.0;
};

// Attack, decay, sustain, release; times in seconds, sustain as a level 0..1.
struct Adsr {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.2f;
    // The level at t seconds after the note starts, for a note held for `held` seconds.
    float At(float t, float held) const;
    float length(float held) const { return held + release; }
};

// A one-pole filter: gentle 6 dB per octave low-pass (and its high-pass complement).
class OnePole {
public:
    void SetCutoff(float hz, float sampleRate);
    float Lowpass(float x) {
        state_ += a_ * (x - state_);
        return state_;
    }
    float Highpass(float x) { return x - Lowpass(x); }
    void Reset() { state_ = 0.0f; }

private:
    float a_ = 1.0f;
    float state_ = 0.0f;
};

// A two-pole filter (RBJ cookbook): 12 dB per octave low- and high-pass, a band-pass of constant peak
// gain, and a peaking equaliser band.
class Biquad {
public:
    enum class Type { Lowpass, Highpass, Bandpass, Peak };
    void Set(Type type, float hz, float q, float sampleRate, float gainDb = 0.0f);
    float Process(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x;
        y2_ = y1_, y1_ = y;
        return y;
    }
    void Reset() { x1_ = x2_ = y1_ = y2_ = 0.0f; }

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A delay line with feedback: echoes, and with short times the comb of a cheap room.
class Delay {
public:
    explicit Delay(size_t maxFrames = 1);
    // Returns the delayed signal and feeds `x` plus `feedback` times it back in.
    float Process(float x, size_t delayFrames, float feedback);

private:
    std::vector<float> line_;
    size_t write_ = 0;
};

// --- buffers --------------------------------------------------------------------------------------

// Adds `gain` times `from` into `into`, starting at frame `offset` of `into` (what does not fit is cut).
void MixInto(std::span<float> into, std::span<const float> from, float gain = 1.0f, size_t offset = 0);
float Peak(std::span<const float> samples);
float Rms(std::span<const float> samples);
// Scales the samples so that the largest magnitude is `peak` (silence stays silent).
void Normalize(std::span<float> samples, float peak);
// Linear fades over the first / last `frames` samples (mono buffers).
void FadeIn(std::span<float> samples, size_t frames);
void FadeOut(std::span<float> samples, size_t frames);
// A seamless loop of `loopFrames` from a mono rendering at least `loopFrames + overlap` long: the
// `overlap` frames rendered past the loop's end are cross-faded (equal power) into its start, so the
// last sample leads into the first as smoothly as any two neighbours inside the loop.
std::vector<float> MakeLoop(std::span<const float> rendered, size_t loopFrames, size_t overlap);

} // namespace kt::synth
