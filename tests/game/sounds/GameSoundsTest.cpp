/*
 * Checks the game's synthesised sounds at three levels: as raw samples, as streamed music, and
 * played through the engine. Short clips are made whole by SynthesiseGameSound, while music comes
 * from GameMusic, whose result is called to get a reader that fills a buffer chunk by chunk. The
 * sample checks need no engine. The last test registers everything with an AudioSystem and plays
 * it from game objects on a loopback output, then looks at the rendered samples and the log.
 */
#include "game/sounds/GameSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/services/Log.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kt {
namespace {

// A name added here must pass both tests that walk the list: longer than 40 ms, with a level above
// 0.05, and a registered length above 0.2. The menu sounds could not all join it, since their own
// test caps the shortest at 0.08 s.
const std::vector<std::string_view>& ShortClips() {
    static const std::vector<std::string_view> names = {
        sounds::kRolling,        sounds::kWheelSpin, sounds::kGrind,     sounds::kLand,
        sounds::kTakeOff,        sounds::kCrash,     sounds::kReward[0], sounds::kReward[1],
        sounds::kReward[2],      sounds::kReward[3], sounds::kReward[4], sounds::kTutorialNotice,
        sounds::kTutorialConfirm};
    return names;
}

// Compares each sample with the one a whole frame earlier, so interleaved channels are never
// mixed: with two channels, s[2] is set against s[0] and s[3] against s[1]. The first frame has no
// predecessor and is skipped, and input of one frame or less gives 0.
float LargestStep(std::span<const float> s, size_t channels = 1) {
    float largest = 0.0f;
    for (size_t i = channels; i < s.size(); ++i)
        largest = std::max(largest, std::abs(s[i] - s[i - channels]));
    return largest;
}

TEST(GameSounds, ShortClipsAreAudibleFiniteInRangeAndJoinOrEndCleanly) {
    const size_t edge = sounds::kSampleRate / 50; // 20 ms
    for (std::string_view name : ShortClips()) {
        SCOPED_TRACE(std::string(name));
        const std::vector<float> clip = SynthesiseGameSound(name);
        // Makes sure the first and last 20 ms exist and do not overlap before they are sliced
        // below.
        ASSERT_GT(clip.size(), 2 * edge);
        for (float s : clip) {
            ASSERT_TRUE(std::isfinite(s));
            ASSERT_LE(std::abs(s), 1.0f);
        }
        EXPECT_GT(synth::Rms(clip), 0.05f);
        const std::span<const float> all(clip);
        if (IsGameSoundLoop(name)) {
            // The jump from the last sample back to the first is no worse than any step inside, and the
            // level carries on across the join (no fade at either end).
            EXPECT_LE(std::abs(clip.back() - clip.front()), LargestStep(clip));
            const float head = synth::Rms(all.first(edge)), tail = synth::Rms(all.last(edge));
            // The level may at most double or halve across the join: with a tail of 0.2, the head
            // must lie between 0.1 and 0.4.
            EXPECT_GT(head, 0.5f * tail);
            EXPECT_LT(head, 2.0f * tail);
        } else {
            EXPECT_LT(std::abs(clip.back()), 1e-3f); // a one-shot ends on silence
        }
    }
}

TEST(GameSounds, RewardsRiseInIntensity) {
    // Starting from zero, the first reward only has to be non-empty in sound; each later one is
    // held against the one before it.
    double previousEnergy = 0.0;
    float previousPeak = 0.0f;
    size_t previousLength = 0;
    for (std::string_view name : sounds::kReward) {
        SCOPED_TRACE(std::string(name));
        const std::vector<float> clip = SynthesiseGameSound(name);
        double energy = 0.0;
        for (float s : clip)
            energy += static_cast<double>(s) * s;
        // Energy is a sum and not a mean, so length adds to it as well as loudness. If one reward
        // has energy 100, the next must exceed 110. The peak must strictly grow, while the length
        // may stay equal.
        EXPECT_GT(energy, previousEnergy * 1.1);
        EXPECT_GT(synth::Peak(clip), previousPeak);
        EXPECT_GE(clip.size(), previousLength);
        previousEnergy = energy;
        previousPeak = synth::Peak(clip);
        previousLength = clip.size();
    }
}

TEST(GameSounds, EverySoundIsTheSameOnEveryMaking) {
    EXPECT_EQ(SynthesiseGameSound(sounds::kCrash), SynthesiseGameSound(sounds::kCrash));
    for (std::string_view music : sounds::kMusic) {
        SCOPED_TRACE(std::string(music));
        // Two readers of the same track are advanced in turn, so state shared between them would
        // make their chunks differ.
        AudioStreamReader a = GameMusic(music)(), b = GameMusic(music)();
        std::vector<float> first(48000), second(48000);
        for (int chunk = 0; chunk < 3; ++chunk) {
            // A reader returns frames, not floats: the 48000 floats hold 24000 stereo frames.
            ASSERT_EQ(a(first), first.size() / 2);
            ASSERT_EQ(b(second), second.size() / 2);
            ASSERT_EQ(first, second);
        }
    }
    // An unknown name yields an empty clip and an empty music maker.
    EXPECT_TRUE(SynthesiseGameSound("Nowhere").empty());
    EXPECT_FALSE(GameMusic("Nowhere"));
}

TEST(GameSounds, MusicIsEndlessAndCarriesOnAcrossItsRepeat) {
    // Music2's sixteen bars at 176 BPM last 21.8 s: 25 s in chunks of the device's size cross the repeat.
    AudioStreamReader reader = GameMusic(sounds::kMusic[1])();
    const size_t chunkFrames = AudioSystem::kStreamChunkFrames;
    std::vector<float> chunk(chunkFrames * 2);
    std::vector<float> windowRms;
    // The previous frame starts as silence, so the track's very first sample is held to the step
    // limit too.
    float largestStep = 0.0f, previous[2] = {0.0f, 0.0f};
    for (size_t made = 0; made < 25 * sounds::kSampleRate; made += chunkFrames) {
        ASSERT_EQ(reader(chunk), chunkFrames);
        for (float s : chunk) {
            ASSERT_TRUE(std::isfinite(s));
            ASSERT_LE(std::abs(s), 1.0f);
        }
        // Steps across chunk boundaries count too: a chunk must start where the last one ended.
        largestStep =
            std::max({largestStep, std::abs(chunk[0] - previous[0]), std::abs(chunk[1] - previous[1])});
        // LargestStep leaves out the chunk's first frame, which the boundary comparison above has
        // already covered.
        largestStep = std::max(largestStep, LargestStep(chunk, 2));
        previous[0] = chunk[chunk.size() - 2], previous[1] = chunk.back();
        windowRms.push_back(synth::Rms(chunk));
    }
    EXPECT_LT(largestStep, 0.6f);
    // Never a silent stretch: every 0.1 s of the track is heard, the repeat included.
    EXPECT_GT(*std::min_element(windowRms.begin(), windowRms.end()), 0.02f);
}

TEST(GameSounds, RegisteredSoundsPlayThroughTheLoopbackDevice) {
    // Declared before the engine so that it also captures what is logged while the engine starts
    // and the sounds are registered.
    ScopedLogCapture log;
    Engine engine(test::Options());
    AudioSystem& audio = engine.Service<AudioSystem>();
    audio.Open(AudioOutputOptions::LoopbackOnly());
    ASSERT_TRUE(RegisterGameSounds(audio));
    for (std::string_view name : ShortClips())
        EXPECT_GT(audio.clips().LengthOf(name), 0.2) << name;
    for (std::string_view music : sounds::kMusic)
        EXPECT_TRUE(audio.clips().Find(music)->isStreamed()) << music;

    AudioSource* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    AudioSource* rider = GameObject::Create("Rider")->AddComponent<AudioSource>();
    music->clip = {std::string(sounds::kMusic[0])};
    music->loop = true;
    music->volume = 0.5f;
    music->Play();
    rider->clip = {std::string(sounds::kRolling)};
    rider->loop = true;
    rider->pitch = 1.8f;
    rider->Play();
    // The one-shot goes through the source that is already looping the rolling sound, which must
    // still be playing at the end.
    rider->PlayOneShot({std::string(sounds::kLand)});
    engine.RunFrames(180, 1.0 / 60.0);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(rider->isPlaying());
    EXPECT_GT(synth::Rms(audio.renderedSamples()), 0.05f);
    // 180 frames of 1/60 s make 3 s, and the music's pitch is left alone, so its offset should
    // match the elapsed time to within little more than a frame. The rider's source, at pitch 1.8,
    // would not serve for this check.
    EXPECT_NEAR(audio.Probe(*music).offsetSeconds, 3.0, 0.02);
    for (const auto& entry : log.entries())
        EXPECT_NE(entry.level, LogLevel::Warning) << entry.text;
}

} // namespace
} // namespace kt
