// The audio system: the output device, the clip library, and the per-frame sync that turns every
// enabled `AudioSource` of the world into an OpenAL source.
//
// It is the engine service `engine.Service<AudioSystem>()` (SystemOrder::Audio, after rendering). Without it,
// sources keep their state and nothing else happens (the headless runner never makes one). With it, the
// first frame (or an explicit `Open`) opens an output:
//   - the default sound device, or the named one;
//   - when that fails (a machine with no sound card), OpenAL Soft's loopback device at 48 kHz stereo,
//     which this system renders itself each frame by the frame's unscaled time, so sources keep real
//     state (they play, advance, finish) in silence; `loopbackOnly` asks for it directly (tests, tools);
//   - when even that fails, no output: sources keep their state only, as without the system.
// One line goes to the log saying which. The environment variable KICKTURN_AUDIO=loopback forces the
// loopback device and KICKTURN_AUDIO=none no output, whatever the options say.
//
// The sync runs in EndFrame, after the frame's destruction, so a source destroyed or disabled this frame
// falls silent this frame. For each source, in world order: a changed clip is swapped in; a new
// `playCount` restarts the clip; play, pause and stop state, loop, volume (0 when muted; times the
// volume of the source's group, AudioMixer.h) and pitch (clamped above 0) are applied; pending one-shots start on transient sources of their own that follow
// the source's volume and pitch. Then the loopback device renders, streamed clips are refilled, and a
// non-looping clip that has played out is reported through `AudioSource::NotifyFinished`. A clip name
// the library does not know is warned about once and plays silence (the source keeps its state).
#pragma once

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/EngineContext.h"

#include <memory>
#include <span>
#include <string>

namespace kt {

class AudioSource;

// How the audio system opens its output (see AudioSystem::Open).
struct AudioOutputOptions {
    // Never touch a sound card: render through the loopback device only.
    bool loopbackOnly = false;
    // When the sound device cannot be opened, fall back to the loopback device (else: no output).
    bool loopbackFallback = true;
    // The device to open; empty: the system's default device.
    std::string deviceName;
    // Frames per second of the loopback output.
    int loopbackSampleRate = 48000;

    static AudioOutputOptions LoopbackOnly() {
        AudioOutputOptions options;
        options.loopbackOnly = true;
        return options;
    }
};

class AudioSystem final : public EngineSystem {
public:
    using Options = AudioOutputOptions;
    enum class Output { None, Device, Loopback };

    // Frames per chunk of a streamed clip, and chunks queued ahead: 0.4 s of sound in flight at 48 kHz,
    // enough to ride out a frame hitch of a quarter second on a real device.
    static constexpr int kStreamChunkFrames = 4800;
    static constexpr int kStreamChunks = 4;
    // Pitch is a playback rate; the device refuses 0 and below.
    static constexpr float kMinPitch = 0.01f;
    static constexpr int kOutputChannels = 2;

    explicit AudioSystem(EngineContext& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    SystemOrder order() const override { return SystemOrder::Audio; }
    void EndFrame() override;

    // Opens (or reopens) the output. Until it is called, the first frame opens the default output.
    void Open(const Options& options = Options());
    bool isOpen() const;
    Output output() const;
    // Frames per second of the output; 0 with none.
    int sampleRate() const;

    AudioClipLibrary& clips() { return clips_; }
    const AudioClipLibrary& clips() const { return clips_; }

    // Loopback output only: the interleaved stereo samples rendered during the last frame.
    std::span<const float> renderedSamples() const;

    // What the device holds for a source (tests and debugging).
    struct SourceProbe {
        enum class State { Initial, Playing, Paused, Stopped };
        bool bound = false; // the source has a device source
        std::string clip;   // the clip attached to it; empty when none (or unknown)
        State state = State::Initial;
        double offsetSeconds = 0; // position in the clip (streams: seconds played since the start)
        float gain = 0;
        float pitch = 0;
        bool looping = false; // static clips: the device loops; streams loop by reopening
        int oneShotsPlaying = 0;
        float oneShotGain = 0; // gain of the first one-shot still playing
    };
    SourceProbe Probe(const AudioSource& source) const;
    // Device sources alive: one per bound source plus one per one-shot still playing.
    int deviceSourceCount() const;

    struct Impl;

private:
    EngineContext& engine_;
    AudioClipLibrary clips_;
    std::unique_ptr<Impl> impl_;
};

} // namespace kt
