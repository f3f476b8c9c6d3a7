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
    EXPECT_EQ(library.size(), 0u);
    EXPECT_EQ(library.version(), 0u);
}

TEST(AudioClipLibrary, ClipsResolveByNameWithTheirLength) {
    AudioClipLibrary library;
    ASSERT_TRUE(library.AddPcm("Mono", 1, 48000, std::vector<float>(24000, 0.0f)));
    ASSERT_TRUE(library.AddPcm("Stereo16", 2, 22050, std::vector<int16_t>(22050 * 2, 0)));
    ASSERT_TRUE(library.AddStreamed("Radio", 2, 48000, [] { return AudioStreamReader(); }));
    EXPECT_DOUBLE_EQ(library.LengthOf("Mono"), 0.5);
    EXPECT_DOUBLE_EQ(library.LengthOf("Stereo16"), 1.0);
    EXPECT_DOUBLE_EQ(library.LengthOf("Radio"), 0.0);
    EXPECT_TRUE(library.Find("Radio")->isStreamed());
    EXPECT_EQ(library.Find("Nowhere"), nullptr);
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
