// The audio system on OpenAL Soft's loopback device: what the sources say reaches the device sources,
// and what the device does (play out, render samples) comes back to the sources.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/World.h"
#include "engine/platform/BackendLog.h"
#include "engine/services/Log.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace kt {
namespace {

// At 60 frames a second and 48000 Hz, one engine frame renders 800 sample frames, which is 1600
// floats in the loopback's two-channel output. The size checks below rest on this.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kRate = 48000;

// Samples are interleaved and the channels carry the same value. SinCycles takes its phase in
// whole cycles, hence hz * i / kRate. The 0.5 peak gives the clip an RMS of about 0.35, which
// leaves room above the 0.1 the tests use to mean audible.
std::vector<float> Tone(double seconds, float hz = 440.0f, int channels = 1) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = 0.5f * synth::SinCycles(hz * i / kRate);
    return samples;
}

// A streamed sine that counts what it was asked for; `frames` of 0 never ends.
struct CountingStream {
    size_t limit = 0;
    // The counters are shared pointers because the factory is handed over to the clip library; the
    // test keeps its own handles and reads the totals while the readers run.
    std::shared_ptr<size_t> produced = std::make_shared<size_t>(0);
    std::shared_ptr<int> opened = std::make_shared<int>(0);

    // Opening makes a new position, so a reader starts at sample 0, while `produced` and `opened`
    // add up over all readers made from this stream.
    AudioStreamFactory Factory() const {
        return [limit = limit, produced = produced, opened = opened]() -> AudioStreamReader {
            ++*opened;
            auto position = std::make_shared<size_t>(0);
            return [limit, produced, position](std::span<float> out) {
                size_t n = out.size();
                // Position grows by n alone, so it cannot pass the limit and the subtraction
                // cannot wrap. At the limit n becomes 0, and that return value marks the end of
                // the stream.
                if (limit) n = std::min(n, limit - *position);
                for (size_t i = 0; i < n; ++i)
                    out[i] = 0.5f * synth::SinCycles(330.0 * (*position + i) / kRate);
                *position += n;
                *produced += n;
                return n;
            };
        };
    }
};

class AudioSystemTest : public ::testing::Test {
protected:
    // The output has to be opened before the first frame, because a frame run with no output opens
    // one by itself. The clips are then added to the library the sources look names up in.
    void SetUp() override {
        audio.Open(AudioOutputOptions::LoopbackOnly());
        ASSERT_EQ(audio.output(), AudioSystem::Output::Loopback);
        ASSERT_TRUE(audio.clips().AddPcm("Tone", 1, kRate, Tone(2.0)));
        ASSERT_TRUE(audio.clips().AddPcm("Stereo", 2, kRate, Tone(2.0, 220.0f, 2)));
        ASSERT_TRUE(audio.clips().AddPcm("Blip", 1, kRate, Tone(0.1, 880.0f)));
    }

    AudioSource* MakeSource(const std::string& clip, bool loop = false) {
        AudioSource* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = {clip};
        source->loop = loop;
        return source;
    }

    void Frames(int count) { engine.RunFrames(count, kFrame); }
    // Counts log entries that contain the text, so an entry holding it twice still counts once.
    int LinesWith(std::string_view text) const {
        int count = 0;
        for (const auto& entry : log.entries())
            count += entry.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // The rendered samples are those of the latest frame, so this is the loudness of one frame and
    // not of the whole run.
    float RenderedRms() const { return synth::Rms(audio.renderedSamples()); }

    // Declared before the engine so that it is constructed first and destroyed last; lines written
    // while the engine starts or shuts down are captured too. The audio reference comes last
    // because it is taken from the engine.
    ScopedBackendLogCapture log; // the audio output writes to the back ends' log, never a ride's trace
    Engine engine{test::Options()};
    AudioSystem& audio = engine.Service<AudioSystem>();
};

using State = AudioSystem::SourceProbe::State;

TEST_F(AudioSystemTest, PlayingSourceAdvancesItsDeviceOffsetByFrameTimeAndPitch) {
    struct Case {
        const char* clip;
        float pitch;
    };
    for (const Case& c : {Case{"Tone", 1.0f}, Case{"Tone", 2.0f}, Case{"Stereo", 0.5f}}) {
        SCOPED_TRACE(std::string(c.clip) + " at pitch " + std::to_string(c.pitch));
        AudioSource* source = MakeSource(c.clip);
        source->pitch = c.pitch;
        source->Play();
        Frames(12);
        const auto probe = audio.Probe(*source);
        EXPECT_EQ(probe.clip, c.clip);
        EXPECT_EQ(probe.state, State::Playing);
        // Twelve frames are 0.2 s, so the device should stand near 0.2 s at pitch 1, 0.4 s at
        // pitch 2 and 0.1 s at pitch 0.5.
        EXPECT_NEAR(probe.offsetSeconds, 12 * kFrame * c.pitch, 0.01);
        // Each frame renders its own share of samples, and the tone is in them.
        EXPECT_EQ(audio.renderedSamples().size(), 2u * kRate / 60);
        EXPECT_GT(RenderedRms(), 0.1f);
        Destroy(&source->gameObject());
        // Destruction takes hold at the end of a frame; without this one the old tone could still
        // be in the mix of the next case.
        Frames(1);
    }
}

TEST_F(AudioSystemTest, PauseResumeStopAndReplayReachTheDevice) {
    AudioSource* source = MakeSource("Tone");
    source->Play();
    Frames(6);
    source->Pause();
    Frames(1);
    // Read after a frame has carried the pause to the device. From there the offset must stand
    // still exactly, which is why the later check allows no tolerance.
    const double pausedAt = audio.Probe(*source).offsetSeconds;
    EXPECT_EQ(audio.Probe(*source).state, State::Paused);
    Frames(10);
    EXPECT_DOUBLE_EQ(audio.Probe(*source).offsetSeconds, pausedAt);
    EXPECT_LT(RenderedRms(), 1e-6f);

    source->UnPause();
    Frames(6);
    EXPECT_EQ(audio.Probe(*source).state, State::Playing);
    EXPECT_NEAR(audio.Probe(*source).offsetSeconds, pausedAt + 6 * kFrame, 0.01);

    source->Stop();
    Frames(1);
    EXPECT_EQ(audio.Probe(*source).state, State::Stopped);
    EXPECT_LT(RenderedRms(), 1e-6f);

    // Play on a playing source starts the clip over.
    source->Play();
    // Half a second in, a restart is plain to see: three frames after the second Play the offset
    // is near 0.05 s, where carrying on would give 0.55 s.
    Frames(30);
    source->Play();
    Frames(3);
    EXPECT_NEAR(audio.Probe(*source).offsetSeconds, 3 * kFrame, 0.01);
}

// A row holds what is set on the source, then the gain and pitch the device must show. Volume is
// limited to 0..1, so 3 becomes 1 and -1 becomes 0; mute gives gain 0 whatever the volume; pitches
// 0 and -2 both end at kMinPitch.
TEST_F(AudioSystemTest, VolumeMutePitchAndLoopReachTheDevice) {
    struct Case {
        float volume, pitch;
        bool mute, loop;
        float gain, devicePitch;
    };
    AudioSource* source = MakeSource("Tone");
    source->Play();
    for (const Case& c :
         {Case{0.5f, 1.5f, false, true, 0.5f, 1.5f}, Case{0.8f, 1.0f, true, false, 0.0f, 1.0f},
          Case{3.0f, 0.0f, false, false, 1.0f, AudioSystem::kMinPitch},
          Case{-1.0f, -2.0f, false, true, 0.0f, AudioSystem::kMinPitch}}) {
        SCOPED_TRACE(testing::Message()
                     << "volume " << c.volume << " pitch " << c.pitch << " mute " << c.mute);
        // One source goes through all the rows, so the four settings are written each time and
        // nothing is left over from the row before.
        source->volume = c.volume;
        source->pitch = c.pitch;
        source->mute = c.mute;
        source->loop = c.loop;
        Frames(1);
        const auto probe = audio.Probe(*source);
        EXPECT_FLOAT_EQ(probe.gain, c.gain);
        EXPECT_FLOAT_EQ(probe.pitch, c.devicePitch);
        EXPECT_EQ(probe.looping, c.loop);
    }
}

TEST_F(AudioSystemTest, NonLoopingClipFinishesAndItsSourceStops) {
    AudioSource* once = MakeSource("Blip");
    AudioSource* looping = MakeSource("Blip", true);
    once->Play();
    looping->Play();
    // Three frames are 0.05 s, half of the blip, so the source must still be playing here.
    Frames(3);
    EXPECT_TRUE(once->isPlaying());
    Frames(5); // 0.13 s: the 0.1 s blip is over
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(audio.Probe(*once).state, State::Stopped);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_EQ(audio.Probe(*looping).state, State::Playing);

    // Switching the loop off lets the clip play out; switching it on for a finished clip plays it again.
    looping->loop = false;
    // Eight frames are 0.13 s, longer than one pass of the blip, so it ends wherever in the loop
    // it was when looping was switched off.
    Frames(8);
    EXPECT_FALSE(looping->isPlaying());
    once->Play();
    Frames(1);
    once->loop = true;
    // Twenty frames are 0.33 s, over three lengths of the blip, so the source can still be playing
    // only because the loop flag set after Play took effect.
    Frames(20);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_GT(RenderedRms(), 0.1f);
}

TEST_F(AudioSystemTest, ClipSwapRestartsWithTheNewClip) {
    AudioSource* source = MakeSource("Tone", true);
    source->Play();
    Frames(30);
    // Play is not called again: a playing source notices the changed clip at the next frame and
    // starts the new one from its beginning, near 0.033 s after two frames instead of 0.53 s.
    source->clip = {"Stereo"};
    Frames(2);
    auto probe = audio.Probe(*source);
    EXPECT_EQ(probe.clip, "Stereo");
    EXPECT_EQ(probe.state, State::Playing);
    EXPECT_NEAR(probe.offsetSeconds, 2 * kFrame, 0.01);

    // A clip replaced in the library is picked up by the sources that play it.
    ASSERT_TRUE(audio.clips().AddPcm("Stereo", 1, kRate, Tone(0.5)));
    // The name stays the same while the data goes from stereo to mono, so the source has to notice
    // the replacement itself. The offset starts over and is one frame long.
    Frames(1);
    EXPECT_EQ(audio.Probe(*source).state, State::Playing);
    EXPECT_NEAR(audio.Probe(*source).offsetSeconds, kFrame, 0.01);

    source->clip = {};
    Frames(1);
    EXPECT_EQ(audio.Probe(*source).clip, "");
    EXPECT_LT(RenderedRms(), 1e-6f);
}

TEST_F(AudioSystemTest, OneShotsPlayOnTransientSourcesThatFollowTheSource) {
    AudioSource* source = MakeSource("");
    source->volume = 0.8f;
    source->PlayOneShot({"Blip"}, 0.5f);
    source->PlayOneShot({"Tone"});
    Frames(1);
    EXPECT_TRUE(source->pendingOneShots().empty());
    auto probe = audio.Probe(*source);
    EXPECT_EQ(probe.oneShotsPlaying, 2);
    // The one-shot's gain is the source volume times its own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(probe.oneShotGain, 0.4f);
    // Two one-shots plus the device source held for the AudioSource itself. When the blip ends
    // below, its device source is given back and the count falls to 2.
    EXPECT_EQ(audio.deviceSourceCount(), 3);
    EXPECT_GT(RenderedRms(), 0.1f);

    source->mute = true;
    Frames(2); // the device ramps a gain change over one render
    EXPECT_FLOAT_EQ(audio.Probe(*source).oneShotGain, 0.0f);
    EXPECT_LT(RenderedRms(), 1e-6f);
    source->mute = false;
    // Ten frames have run since the one-shots began, 0.17 s, which is past the 0.1 s blip but well
    // inside the 2 s tone.
    Frames(7); // the blip is over, the tone goes on
    EXPECT_EQ(audio.Probe(*source).oneShotsPlaying, 1);
    EXPECT_EQ(audio.deviceSourceCount(), 2);
    // isPlaying speaks of the source's own clip; a one-shot still sounding does not count.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSystemTest, DestroyedAndDisabledSourcesFallSilent) {
    AudioSource* destroyed = MakeSource("Tone", true);
    AudioSource* disabled = MakeSource("Stereo", true);
    AudioSource* inactive = MakeSource("Tone", true);
    for (AudioSource* s : {destroyed, disabled, inactive}) {
        s->Play();
        s->PlayOneShot({"Tone"});
    }
    Frames(2);
    // Three sources, each with its looping clip and one one-shot, hold six device sources.
    // Destroying, disabling and deactivating must each release both within one frame.
    EXPECT_EQ(audio.deviceSourceCount(), 6);
    Destroy(&destroyed->gameObject());
    disabled->SetEnabled(false);
    inactive->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(audio.deviceSourceCount(), 0);
    EXPECT_LT(RenderedRms(), 1e-6f);
    // Enabled again, a source does not resume by itself.
    disabled->SetEnabled(true);
    Frames(1);
    EXPECT_FALSE(audio.Probe(*disabled).state == State::Playing);
}

TEST_F(AudioSystemTest, StreamedClipIsSynthesisedChunkByChunkWhilePlaying) {
    CountingStream endless;
    ASSERT_TRUE(audio.clips().AddStreamed("Endless", 1, kRate, endless.Factory()));
    AudioSource* source = MakeSource("Endless");
    Frames(2);
    EXPECT_EQ(*endless.produced, 0u); // nothing is made before it plays
    source->Play();
    Frames(1);
    // After one frame no more than a full queue may have been asked for: kStreamChunks chunks of
    // kStreamChunkFrames samples, the stream being mono.
    EXPECT_LE(*endless.produced, size_t{AudioSystem::kStreamChunks} * AudioSystem::kStreamChunkFrames);
    Frames(299); // five seconds
    EXPECT_GE(*endless.produced, size_t{5 * kRate});
    // The upper bound is the 240000 samples of five seconds plus one full queue made ahead of
    // playback, so a stream read without limit would fail here.
    EXPECT_LE(*endless.produced,
              size_t{5 * kRate + AudioSystem::kStreamChunks * AudioSystem::kStreamChunkFrames});
    EXPECT_NEAR(audio.Probe(*source).offsetSeconds, 300 * kFrame, 0.01);
    EXPECT_GT(RenderedRms(), 0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(*endless.opened, 1);

    // Paused, it asks for nothing more; played again, it starts over with a fresh reader.
    source->Pause();
    Frames(2);
    // Taken two frames after Pause, so that the pause has reached the device before the count is
    // compared.
    const size_t before = *endless.produced;
    Frames(30);
    EXPECT_EQ(*endless.produced, before);
    source->Play();
    Frames(1);
    EXPECT_EQ(*endless.opened, 2);
    EXPECT_NEAR(audio.Probe(*source).offsetSeconds, kFrame, 0.01);
}

TEST_F(AudioSystemTest, FiniteStreamFinishesOrLoopsByReopening) {
    CountingStream finite;
    // 14400 samples. In the 0.5 s run below the stream ends once, so the looping source must open
    // it a second time to go on.
    finite.limit = kRate * 3 / 10; // 0.3 s
    ASSERT_TRUE(audio.clips().AddStreamed("Finite", 1, kRate, finite.Factory()));
    AudioSource* once = MakeSource("Finite");
    AudioSource* looping = MakeSource("Finite", true);
    once->Play();
    looping->Play();
    Frames(30); // 0.5 s
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_EQ(audio.Probe(*looping).state, State::Playing);
    EXPECT_GE(*finite.opened, 3); // once, then the loop's start and at least one reopening
    EXPECT_GT(RenderedRms(), 0.1f);
}

TEST_F(AudioSystemTest, UnknownClipWarnsOnceAndPlaysSilenceUntilItIsAdded) {
    AudioSource* a = MakeSource("Nowhere");
    AudioSource* b = MakeSource("Nowhere");
    a->Play();
    b->Play();
    b->PlayOneShot({"Nowhere"});
    Frames(30);
    // Two sources and a one-shot ask for the missing name over thirty frames, yet the warning is
    // given once for the name.
    EXPECT_EQ(LinesWith("unknown clip 'Nowhere'"), 1);
    EXPECT_TRUE(a->isPlaying()); // an unknown clip has no length: the source plays on, silently
    EXPECT_LT(RenderedRms(), 1e-6f);
    EXPECT_EQ(audio.Probe(*a).clip, "");

    ASSERT_TRUE(audio.clips().AddPcm("Nowhere", 1, kRate, Tone(1.0)));
    // Neither source is played again: one that is already playing picks up the clip in the first
    // frame after it is added.
    Frames(1);
    EXPECT_EQ(audio.Probe(*a).state, State::Playing);
    EXPECT_GT(RenderedRms(), 0.1f);
}

// Opening outputs: the fallback chain and the environment override, each logging one line.
TEST(AudioSystemOutput, FallsBackToLoopbackThenToStateOnly) {
    struct Case {
        const char* env;
        bool fallback;
        AudioSystem::Output output;
        const char* line;
    };
    // Without the variable, a device that cannot be opened leads to the loopback, or to no output
    // when the fallback is off. A set variable decides alone: none wins although fallback is
    // allowed, and loopback wins although it is not.
    const Case cases[] = {
        {nullptr, true, AudioSystem::Output::Loopback,
         "could not open sound device 'kickturn-no-such-device'; sound is rendered silently through the "
         "loopback"},
        {nullptr, false, AudioSystem::Output::None, "sources keep their state without sound"},
        {"none", true, AudioSystem::Output::None, "KICKTURN_AUDIO=none"},
        {"loopback", false, AudioSystem::Output::Loopback, "no sound card is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.env) setenv("KICKTURN_AUDIO", c.env, 1);
        // Made anew for each row and before the engine, so the count of one line covers this row's
        // start and Open and nothing else.
        ScopedBackendLogCapture log;
        Engine engine(test::Options());
        AudioSystem& audio = engine.Service<AudioSystem>();
        AudioOutputOptions options;
        options.deviceName = "kickturn-no-such-device";
        options.loopbackFallback = c.fallback;
        audio.Open(options);
        // Removed once Open has read it, since the environment belongs to the whole process and
        // would reach later rows and tests.
        unsetenv("KICKTURN_AUDIO");
        EXPECT_EQ(audio.output(), c.output);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_NE(log.entries()[0].text.find(c.line), std::string::npos) << log.entries()[0].text;

        // Whatever the output, a source keeps its state; with none, a clip has no known end and plays on.
        ASSERT_TRUE(audio.clips().AddPcm("Blip", 1, kRate, Tone(0.05)));
        AudioSource* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = {"Blip"};
        source->Play();
        engine.RunFrames(10, kFrame);
        // Ten frames are 0.17 s, past the 0.05 s blip. The loopback device reports the end and
        // stops the source; with no output nothing does.
        EXPECT_EQ(source->isPlaying(), c.output == AudioSystem::Output::None);
        if (c.output == AudioSystem::Output::None) {
            EXPECT_NEAR(source->time(), 10 * kFrame, 1e-9);
        }
    }
}

TEST(AudioSystemOutput, FirstFrameOpensAnOutputWhenNobodyDid) {
    // Forces the loopback, so the output opened by the first frame is the same on machines with
    // and without a sound card.
    setenv("KICKTURN_AUDIO", "loopback", 1);
    Engine engine(test::Options());
    AudioSystem& audio = engine.Service<AudioSystem>();
    EXPECT_FALSE(audio.isOpen());
    engine.Frame(kFrame);
    unsetenv("KICKTURN_AUDIO");
    EXPECT_EQ(audio.output(), AudioSystem::Output::Loopback);
    EXPECT_EQ(audio.sampleRate(), kRate);
    EXPECT_EQ(audio.renderedSamples().size(), 2u * kRate / 60);
}

} // namespace
} // namespace kt
