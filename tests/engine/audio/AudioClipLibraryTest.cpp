/*
 * Checks that the clip library refuses malformed clips with exact error texts, finds clips and
 * their lengths by name, and moves its version on when a name is reused. It then pulls a
 * read-ahead wrapper through uneven request sizes, over a source whose samples encode their own
 * frame number, so that a lost, repeated or reordered frame shows as a wrong value. Neither part
 * creates an engine or opens a sound device.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kt {
namespace {

TEST(AudioClipLibrary, MalformedClipsAreRefusedWithAnErrorNamingThem) {
    struct Case {
        const char* name;
        int channels, rate;
        std::vector<float> samples;
        const char* problem;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case fails with its own text, which also fixes the order of the checks. 'Surround' has
    // one sample for 6 channels, not a whole frame either, yet the channel count is what must be
    // reported.
    const Case cases[] = {
        {"Odd",
         2,
         48000,
         {0.1f, 0.2f, 0.3f},
         "audio clip 'Odd': 3 samples is not a whole number of 2-channel frames"},
        {"Still", 1, 0, {0.1f}, "audio clip 'Still': sample rate 0 Hz is outside 4000..192000"},
        {"Surround", 6, 48000, {0.1f}, "audio clip 'Surround': 6 channels (only 1 or 2 are played)"},
        {"Empty", 1, 48000, {}, "audio clip 'Empty': no samples"},
        {"Broken", 1, 48000, {0.0f, nan}, "audio clip 'Broken': sample 1 is not a finite number"},
        {"", 1, 48000, {0.1f}, "audio clip with an empty name"},
    };
    AudioClipLibrary library;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const Status added = library.AddPcm(c.name, c.channels, c.rate, c.samples);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().message, c.problem);
    }
    const Status stream = library.AddStreamed("Radio", 2, 48000, {});
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().message, "audio clip 'Radio': a streamed clip needs a reader factory");
    // A refused add leaves no trace: after seven failures there is no entry, and the version has
    // not moved.
    EXPECT_EQ(library.size(), 0u);
    EXPECT_EQ(library.version(), 0u);
}

TEST(AudioClipLibrary, ClipsResolveByNameWithTheirLength) {
    AudioClipLibrary library;
    // Length is samples / channels / rate: 24000 / 1 / 48000 = 0.5 s, and 44100 / 2 / 22050 = 1.0
    // s for the 16-bit clip. A stream has no known length and reports 0.
    ASSERT_TRUE(library.AddPcm("Mono", 1, 48000, std::vector<float>(24000, 0.0f)));
    ASSERT_TRUE(library.AddPcm("Stereo16", 2, 22050, std::vector<int16_t>(22050 * 2, 0)));
    ASSERT_TRUE(library.AddStreamed("Radio", 2, 48000, [] { return AudioStreamReader(); }));
    EXPECT_DOUBLE_EQ(library.LengthOf("Mono"), 0.5);
    EXPECT_DOUBLE_EQ(library.LengthOf("Stereo16"), 1.0);
    EXPECT_DOUBLE_EQ(library.LengthOf("Radio"), 0.0);
    EXPECT_TRUE(library.Find("Radio")->isStreamed());
    EXPECT_EQ(library.Find("Nowhere"), nullptr);
    // The names come back sorted, not in the order of adding: Radio went in last but is listed
    // second.
    EXPECT_EQ(library.Names(), (std::vector<std::string>{"Mono", "Radio", "Stereo16"}));

    // Adding under a used name replaces the clip and moves the version on.
    const uint64_t before = library.version();
    ASSERT_TRUE(library.AddPcm("Mono", 1, 48000, std::vector<float>(48000, 0.0f)));
    EXPECT_DOUBLE_EQ(library.LengthOf("Mono"), 1.0);
    EXPECT_GT(library.version(), before);
    EXPECT_EQ(library.size(), 3u);
}

} // namespace
} // namespace kt

#include "engine/audio/ReadAheadStream.h"

namespace kt {
namespace {

// Read ahead on a worker, a stream gives exactly its source's samples in order, whatever the sizes
// asked for, and ends where the source ends.
TEST(ReadAheadStream, GivesTheSourceSamplesInOrderAndEndsWithIt) {
    const size_t total = 10'007; // frames, not a multiple of the chunk
    const auto make = [total] {
        // The position sits behind a shared pointer, so the non-mutable lambda can advance it and
        // copies of the reader carry on from one count.
        auto next = std::make_shared<size_t>(0);
        return AudioStreamReader([next, total](std::span<float> out) {
            // A reader is handed room in samples but answers in frames: 8 floats are room for 4
            // stereo frames. At the end of the source this gives 0.
            size_t frames = std::min(out.size() / 2, total - *next);
            for (size_t i = 0; i < frames; ++i, ++*next) {
                out[2 * i] = static_cast<float>(*next);
                out[2 * i + 1] = -static_cast<float>(*next);
            }
            return frames;
        });
    };
    AudioStreamReader ahead = ReadAheadStream(make(), 2, 512, 3);
    std::vector<float> got;
    // The first four requests take 4830 frames. The last asks for 9000 when 5177 are left, so it
    // comes back short and ends the loop.
    for (size_t ask : {1u, 700u, 33u, 4096u, 9000u}) {
        std::vector<float> buffer(ask * 2);
        const size_t n = ahead(std::span<float>(buffer));
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n * 2));
        if (n < ask) break;
    }
    ASSERT_EQ(got.size(), total * 2);
    for (size_t f = 0; f < total; ++f) {
        // Exact comparison works because a float holds whole numbers of this size without
        // rounding.
        ASSERT_EQ(got[2 * f], static_cast<float>(f));
        ASSERT_EQ(got[2 * f + 1], -static_cast<float>(f));
    }
    std::vector<float> after(8);
    EXPECT_EQ(ahead(std::span<float>(after)), 0u);
}

} // namespace
} // namespace kt
