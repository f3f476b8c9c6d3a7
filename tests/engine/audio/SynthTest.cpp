/*
 * Holds the synthesis building blocks to numeric bounds: the fast sine and its phasor, seeded
 * noise, filters, oscillators, loop joining and the envelope. Everything is computed in memory
 * from fixed seeds and frequencies, so no engine or device is involved. The filter tests work
 * through LevelThrough, which sends a sine through one filter and returns the level that comes
 * out.
 */
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kt::synth {
namespace {

constexpr float kRate = 48000.0f;

TEST(Synth, SineMatchesTheLibrarySineOverManyCycles) {
    double worst = 0.0;
    // The argument counts cycles, not radians, so 0.25 is the peak. Starting at -3 covers negative
    // phases, and the odd step lands on different points of the cycle each time round.
    for (double phase = -3.0; phase <= 1000.0; phase += 0.0137)
        worst = std::max(worst, std::abs(SinCycles(phase) - std::sin(2.0 * M_PI * phase)));
    EXPECT_LT(worst, 2e-6);

    // The phasor turns out the same sine, from its start phase on, over a long note.
    SinePhasor phasor(440.0f, kRate, 0.3);
    // The first Next() must return the start phase itself, since i = 0 is compared with 0.3. The
    // bound is looser than the one above because errors can build up over 240000 samples.
    float drift = 0.0f;
    for (int i = 0; i < 5 * 48000; ++i)
        drift = std::max(drift, std::abs(phasor.Next() - SinCycles(0.3 + 440.0 * i / kRate)));
    EXPECT_LT(drift, 1e-4f);
}

TEST(Synth, NoiseRepeatsForItsSeedAndStaysInRange) {
    // a and b share a seed and must agree on every sample; c has another seed and need differ only
    // once.
    Noise a(7), b(7), c(8);
    bool differs = false;
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const float x = a.White();
        ASSERT_EQ(x, b.White());
        differs |= x != c.White();
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        sum += x;
        const float pink = a.Pink(), brown = a.Brown();
        // b and c make the same calls as a, so all three generators stay in step and the next
        // White() values can be compared.
        b.Pink(), b.Brown(), c.Pink(), c.Brown();
        ASSERT_LE(std::abs(brown), 1.0f);
        ASSERT_LT(std::abs(pink), 1.5f);
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(sum / 20000.0, 0.0, 0.02);
}

// A filter or oscillator measured by the level of what it passes at a frequency.
float LevelThrough(Biquad::Type type, float cutoff, float hz) {
    Biquad filter;
    filter.Set(type, cutoff, 0.707f, kRate);
    Oscillator tone(Wave::Sine, hz);
    std::vector<float> out(9600);
    for (float& s : out)
        s = filter.Process(tone.Next(kRate));
    // The first 0.1 s is left out so that the filter's settling does not count. Multiplying by the
    // square root of 2 turns a sine's RMS into its peak, so an untouched unit sine measures 1.0.
    return Rms(std::span<const float>(out).subspan(4800)) * std::sqrt(2.0f);
}

TEST(Synth, FiltersPassTheirBandAndCutTheRest) {
    struct Case {
        Biquad::Type type;
        float hz, low, high;
    };
    // All filters are set to 1000 Hz. At 8000 Hz a two-pole lowpass passes about 1/64, or 0.016,
    // under the 0.02 allowed. The bandpass falls off half as steeply on each side, hence its wider
    // 0.2.
    for (const Case& c :
         {Case{Biquad::Type::Lowpass, 100, 0.95f, 1.05f}, Case{Biquad::Type::Lowpass, 8000, 0, 0.02f},
          Case{Biquad::Type::Highpass, 8000, 0.95f, 1.05f}, Case{Biquad::Type::Highpass, 100, 0, 0.05f},
          Case{Biquad::Type::Bandpass, 1000, 0.95f, 1.05f}, Case{Biquad::Type::Bandpass, 8000, 0, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.hz << " Hz");
        const float level = LevelThrough(c.type, 1000.0f, c.hz);
        EXPECT_GE(level, c.low);
        EXPECT_LE(level, c.high);
    }
}

TEST(Synth, BandLimitedWavesStayInRangeAtTheirFrequency) {
    for (Wave wave : {Wave::Sine, Wave::Triangle, Wave::Saw, Wave::Square}) {
        SCOPED_TRACE(static_cast<int>(wave));
        Oscillator osc(wave, 1000.0f);
        int rising = 0;
        float previous = osc.Next(kRate);
        for (int i = 1; i < 48000; ++i) {
            const float x = osc.Next(kRate);
            // Slightly above 1, which leaves room for the overshoot of band-limited edges.
            ASSERT_LE(std::abs(x), 1.1f);
            // One crossing of zero upwards per cycle (saw: downward jump then one upward crossing).
            rising += previous < 0.0f && x >= 0.0f;
            previous = x;
        }
        // 48000 samples are one second, so a 1000 Hz wave crosses upwards 1000 times; the slack
        // covers cycles cut at either end.
        EXPECT_NEAR(rising, 1000, 2);
    }
}

TEST(Synth, MakeLoopJoinsTheEndToTheStartLikeNeighbours) {
    Noise noise(3);
    OnePole smooth;
    // Smoothing makes neighbouring samples close to each other. With raw white noise the steps
    // would be so large that a bad seam could pass.
    smooth.SetCutoff(300.0f, kRate);
    std::vector<float> rendered(12000);
    for (float& s : rendered)
        s = smooth.Lowpass(noise.White());
    const std::vector<float> loop = MakeLoop(rendered, 10000, 1000);
    ASSERT_EQ(loop.size(), 10000u);
    float largestStep = 0.0f;
    for (size_t i = 1; i < loop.size(); ++i)
        largestStep = std::max(largestStep, std::abs(loop[i] - loop[i - 1]));
    // The step from the end back to the start may be no larger than the largest step inside the
    // loop; a click at the seam would stand out above it.
    EXPECT_LE(std::abs(loop.front() - loop.back()), largestStep);
    // Past the overlap the loop is the rendering itself.
    EXPECT_EQ(loop[5000], rendered[5000]);
}

TEST(Synth, EnvelopeRisesHoldsAndReleasesToSilence) {
    // Attack 0.01 s, decay 0.1 s, sustain level 0.5, release 0.2 s. At() takes the time and the
    // moment of release: 1.1 s with release at 1.0 s is halfway down from 0.5, so 0.25.
    const Adsr env{0.01f, 0.1f, 0.5f, 0.2f};
    EXPECT_FLOAT_EQ(env.At(0.005f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(env.At(0.01f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(env.At(0.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(env.At(1.1f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(env.At(1.2f, 1.0f), 0.0f);
    // Released during the attack, it falls from where it was.
    EXPECT_FLOAT_EQ(env.At(0.105f, 0.005f), 0.25f);
}

} // namespace
} // namespace kt::synth
