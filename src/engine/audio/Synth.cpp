/*
 * Computes sound sample by sample and then works on whole buffers. The noise sources, oscillators,
 * filters and delay line carry state from one call to the next, so each needs one call per sample,
 * in order, and an instance of its own for each signal. Filter coefficients are worked out
 * separately from the filtering, which leaves the per-sample path with plain arithmetic. The
 * buffer helpers change the caller's samples in place, except MakeLoop, which returns a new
 * buffer.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kt::synth {

// Twelve notes double the frequency: note 81 gives 440 * 2^1 = 880 Hz.
float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

float SoftClip(float x) {
    // x / (1 + |x|) is gentle, but reaches only half at 1; this rational tanh stays near x to about
    // 0.5 and saturates at 1.
    const float c = std::clamp(x, -3.0f, 3.0f);
    const float c2 = c * c;
    // At c = 3 this is 3 * 36 / 108 = 1 with a slope of zero, so the clamp joins on without a
    // corner. Without the clamp the curve would go on rising past 1.
    return c * (27.0f + c2) / (27.0f + 9.0f * c2);
}

float Decay(float t, float tau) {
    if (t <= 0.0f) return 1.0f;
    // The floor on tau avoids a division by zero; a tau of 0 becomes an almost immediate drop to
    // silence.
    return std::exp(-t / std::max(tau, 1e-6f));
}

// --- noise ------------------------------------------------------------------------------------------

float Noise::Pink() {
    // Paul Kellet's refined filter of white noise.
    const float w = White();
    float* b = pink_;
    b[0] = 0.99886f * b[0] + w * 0.0555179f;
    b[1] = 0.99332f * b[1] + w * 0.0750759f;
    b[2] = 0.96900f * b[2] + w * 0.1538520f;
    b[3] = 0.86650f * b[3] + w * 0.3104856f;
    b[4] = 0.55000f * b[4] + w * 0.5329522f;
    b[5] = -0.7616f * b[5] - w * 0.0168980f;
    const float out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
    // Stored after the sum, so that the output above uses the value from the previous sample.
    b[6] = w * 0.115926f;
    return out * 0.15f;
}

float Noise::Brown() {
    // A leaky random walk: its spread settles near 0.18, scaled here to about half the full range.
    brown_ = (brown_ + 0.02f * White()) * 0.998f;
    // The clamp catches the rare excursions of the walk beyond a third, which the scaling would
    // carry past 1.
    return std::clamp(brown_ * 3.0f, -1.0f, 1.0f);
}

// --- oscillator -------------------------------------------------------------------------------------

namespace {

// The band-limiting correction of a unit step at phase 0, for a phase increment dt.
float PolyBlep(double t, double dt) {
    // Just after the step the correction runs from -1 at t = 0 to 0 at t = dt. A dt of 0 enters
    // neither branch for t in [0, 1), so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    // Just before the step it climbs from 0 to 1, using the distance to the coming wrap.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

} // namespace

// Returns the sample at the current phase and only then advances, so the first call gives the
// value at the start phase. Frequency, width and wave are read on each call and may change between
// samples.
float Oscillator::Next(float sampleRate) {
    // Holds the step to half a cycle per sample, the highest pitch the rate can carry; a negative
    // frequency stands still.
    const double dt = std::clamp(static_cast<double>(frequency) / sampleRate, 0.0, 0.5);
    const double t = phase;
    float out = 0.0f;
    switch (wave) {
    case Wave::Sine: out = SinCycles(t); break;
    case Wave::Triangle: out = static_cast<float>(t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t); break;
    // The saw drops by 2 at the wrap, hence the minus sign: at t = 0 the result is -1 + 1 = 0, the
    // middle of the jump.
    case Wave::Saw: out = static_cast<float>(2.0 * t - 1.0) - PolyBlep(t, dt); break;
    case Wave::Square: {
        const double width = std::clamp(static_cast<double>(pulseWidth), 0.05, 0.95);
        out = t < width ? 1.0f : -1.0f;
        out += PolyBlep(t, dt);
        // Phase measured from the falling edge, wrapped into one cycle: t = 0.2 with a width of
        // 0.5 gives -0.3, then 0.7.
        double falling = t - width;
        if (falling < 0.0) falling += 1.0;
        out -= PolyBlep(falling, dt);
        break;
    }
    }
    phase += dt;
    if (phase >= 1.0) phase -= std::floor(phase);
    return out;
}

SinePhasor::SinePhasor(float hz, float sampleRate, double startPhase) {
    // In double and from the library: an error in the step angle adds up over every sample turned.
    const double step = 2.0 * 3.141592653589793 * static_cast<double>(hz) / sampleRate;
    const double start = 2.0 * 3.141592653589793 * startPhase;
    cw_ = std::cos(step);
    sw_ = std::sin(step);
    // One step back, so that the first Next() is the sine at startPhase.
    c_ = std::cos(start - step);
    s_ = std::sin(start - step);
}

// --- envelope and filters ---------------------------------------------------------------------------

float Adsr::At(float t, float held) const {
    if (t < 0.0f) return 0.0f;
    auto level = [this](float u) {
        if (u < attack) return attack > 0.0f ? u / attack : 1.0f;
        const float d = u - attack;
        if (d < decay) return 1.0f - (1.0f - sustain) * (d / decay);
        return sustain;
    };
    if (t < held) return level(t);
    // Release starts from the level reached, not from sustain: with an attack of 0.005 s, a note
    // held for 0.0025 s fades from 0.5.
    const float fromLevel = level(held);
    const float r = t - held;
    // Tested before the division, so a release of 0 ends the note at once.
    if (r >= release) return 0.0f;
    return fromLevel * (1.0f - r / release);
}

void OnePole::SetCutoff(float hz, float sampleRate) {
    const float clamped = std::clamp(hz, 1.0f, sampleRate * 0.49f);
    // The share of the distance to the input covered per sample: 1000 Hz at 48000 gives about
    // 0.123. The filter state is left alone, so the cutoff can move while sound runs.
    a_ = 1.0f - std::exp(-kTwoPi * clamped / sampleRate);
}

// Replaces the coefficients but keeps the sample history, so a running filter can be retuned
// without a restart. gainDb matters only to Peak.
void Biquad::Set(Type type, float hz, float q, float sampleRate, float gainDb) {
    const float f = std::clamp(hz, 1.0f, sampleRate * 0.49f);
    const float w = kTwoPi * f / sampleRate;
    const float cw = SinCycles(w / kTwoPi + 0.25);
    const float sw = SinCycles(w / kTwoPi);
    const float alpha = sw / (2.0f * std::max(q, 0.05f));
    float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
    case Type::Lowpass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Type::Highpass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Type::Bandpass:
        b0 = alpha, b1 = 0, b2 = -alpha;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Type::Peak: {
        // Divided by 40, not 20, because the gain at the centre is A squared: 6 dB gives A of
        // about 1.41 and a centre gain of about 2.
        const float A = std::pow(10.0f, gainDb / 40.0f);
        b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
        break;
    }
    }
    // Scaled so that a0 becomes 1, which is why Process has no term for it.
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

Delay::Delay(size_t maxFrames) : line_(std::max<size_t>(maxFrames, 1), 0.0f) {}

float Delay::Process(float x, size_t delayFrames, float feedback) {
    const size_t size = line_.size();
    // At least 1, since the current slot has not been written yet; at most the whole line, which
    // reads the oldest sample.
    const size_t d = std::clamp<size_t>(delayFrames, 1, size);
    // Must come before the write, because with d equal to size both use the same slot. Adding size
    // first keeps the unsigned index from wrapping: 1 + 4 - 3 gives slot 2.
    const float delayed = line_[(write_ + size - d) % size];
    line_[write_] = x + feedback * delayed;
    write_ = (write_ + 1) % size;
    return delayed;
}

// --- buffers ----------------------------------------------------------------------------------------

void MixInto(std::span<float> into, std::span<const float> from, float gain, size_t offset) {
    // Also keeps the unsigned subtraction below from wrapping round.
    if (offset >= into.size()) return;
    const size_t n = std::min(from.size(), into.size() - offset);
    for (size_t i = 0; i < n; ++i)
        into[offset + i] += gain * from[i];
}

float Peak(std::span<const float> samples) {
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

float Rms(std::span<const float> samples) {
    if (samples.empty()) return 0.0f;
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void Normalize(std::span<float> samples, float peak) {
    const float current = Peak(samples);
    if (current <= 0.0f) return;
    const float scale = peak / current;
    for (float& s : samples)
        s *= scale;
}

void FadeIn(std::span<float> samples, size_t frames) {
    const size_t n = std::min(frames, samples.size());
    for (size_t i = 0; i < n; ++i)
        samples[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(std::span<float> samples, size_t frames) {
    const size_t n = std::min(frames, samples.size());
    const size_t start = samples.size() - n;
    // Mirrors FadeIn: over 4 samples the factors are 0.75, 0.5, 0.25, 0, so the buffer ends on
    // exact silence.
    for (size_t i = 0; i < n; ++i)
        samples[start + i] *= static_cast<float>(n - 1 - i) / static_cast<float>(n);
}

std::vector<float> MakeLoop(std::span<const float> rendered, size_t loopFrames, size_t overlap) {
    assert(rendered.size() >= loopFrames + overlap && overlap <= loopFrames &&
           "MakeLoop: rendering too short");
    overlap = std::min({overlap, loopFrames, rendered.size() - std::min(rendered.size(), loopFrames)});
    std::vector<float> loop(rendered.begin(), rendered.begin() + static_cast<long>(loopFrames));
    for (size_t i = 0; i < overlap; ++i) {
        // Sampled at mid-steps: an overlap of 2 gives 0.25 and 0.75. The squares of the two gains
        // add up to 1 throughout.
        const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
        const float in = SinCycles(0.25 * u);         // sin: rises 0..1
        const float out = SinCycles(0.25 * u + 0.25); // cos: falls 1..0
        // At i = 0 nearly all of this is rendered[loopFrames], the sample that followed the loop's
        // last one in the rendering.
        loop[i] = rendered[i] * in + rendered[loopFrames + i] * out;
    }
    return loop;
}

} // namespace kt::synth
