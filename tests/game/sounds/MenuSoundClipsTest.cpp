// The menu's sounds: short and quiet beside the game's other one-shots, clean at both ends, the
// confirm rising and the back falling.
#include "game/sounds/GameSounds.h"

#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

namespace kt {
namespace {

// Sign changes per second over a stretch: for these near-pure notes, about twice the pitch.
float Crossings(std::span<const float> s) {
    int count = 0;
    for (size_t i = 1; i < s.size(); ++i)
        count += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return static_cast<float>(count) * sounds::kSampleRate / static_cast<float>(s.size());
}

TEST(MenuSoundClips, ShortQuietAndPointingTheirWay) {
    const float quietestReward = synth::Peak(SynthesiseGameSound(sounds::kReward[0]));
    struct Case {
        std::string_view name;
        double maxSeconds;
        int direction; // +1 rises, -1 falls, 0 a single tick
    };
    for (const Case& c : {Case{sounds::kMenuMove, 0.08, 0}, Case{sounds::kMenuConfirm, 0.3, 1},
                          Case{sounds::kMenuBack, 0.3, -1}}) {
        SCOPED_TRACE(std::string(c.name));
        const std::vector<float> clip = SynthesiseGameSound(c.name);
        ASSERT_FALSE(clip.empty());
        EXPECT_FALSE(IsGameSoundLoop(c.name));
        EXPECT_LE(clip.size(), static_cast<size_t>(c.maxSeconds * sounds::kSampleRate));
        for (float s : clip)
            ASSERT_TRUE(std::isfinite(s));
        // Heard, but under the quietest reward chime.
        EXPECT_GT(synth::Peak(clip), 0.1f);
        EXPECT_LT(synth::Peak(clip), quietestReward * 0.75f);
        EXPECT_LT(std::abs(clip.front()), 1e-3f);
        EXPECT_LT(std::abs(clip.back()), 1e-3f);
        if (c.direction != 0) {
            // The first note alone (before the second starts at 55 to 60 ms) against the second.
            const std::span<const float> all(clip);
            const float first = Crossings(all.subspan(0, sounds::kSampleRate / 20));
            const float second =
                Crossings(all.subspan(sounds::kSampleRate * 7 / 100, sounds::kSampleRate / 20));
            EXPECT_GT(c.direction * (second - first), 0.1f * first) << first << " then " << second;
        }
    }
}

} // namespace
} // namespace kt
