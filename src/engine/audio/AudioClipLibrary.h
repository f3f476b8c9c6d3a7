// The sounds that `AudioClipRef` names resolve to: PCM clips held in memory and streamed clips
// synthesised in chunks while they play.
//
// The library is plain data on the CPU side and needs no output device: clips may be added before the
// audio system opens one, and the system makes its device buffers from them on first use. A PCM clip is
// interleaved samples (mono or stereo, 16-bit or float) at its own sample rate. A streamed clip is a
// factory of readers: every start of playback opens a fresh reader, which is then asked for the next
// chunk whenever the device's queue has room, so a long piece of music is never rendered whole. Clips are
// checked when added; a malformed one is refused with an error naming it and the library is unchanged.
// Adding a clip under a name already used replaces it (sources playing the old one switch at the next
// frame). Main thread only.
#pragma once

#include "engine/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

// Writes the next frames of a stream into `interleaved` (frames x channels floats in [-1, 1]) and
// returns how many frames it wrote. Writing fewer than asked means the stream has ended.
using AudioStreamReader = std::function<size_t(std::span<float> interleaved)>;
// Opens a stream at its beginning; called on the main thread every time a source starts the clip.
using AudioStreamFactory = std::function<AudioStreamReader()>;

struct AudioClipData {
    std::string name;
    int channels = 1;       // 1 (mono) or 2 (stereo, interleaved left, right)
    int sampleRate = 48000; // frames per second
    // PCM clips: exactly one of these holds the samples.
    std::vector<float> samplesFloat;
    std::vector<int16_t> samples16;
    // Streamed clips: the reader factory (empty for PCM clips).
    AudioStreamFactory openStream;

    bool isStreamed() const { return static_cast<bool>(openStream); }
    size_t frameCount() const;
    // Seconds of a PCM clip; 0 for a streamed one, whose length only its reader knows.
    double length() const;
};

class AudioClipLibrary {
public:
    // Sample rates outside this range are taken as mistakes, not as audio.
    static constexpr int kMinSampleRate = 4000;
    static constexpr int kMaxSampleRate = 192000;

    Status AddPcm(std::string name, int channels, int sampleRate, std::vector<float> interleaved);
    Status AddPcm(std::string name, int channels, int sampleRate, std::vector<int16_t> interleaved);
    Status AddStreamed(std::string name, int channels, int sampleRate, AudioStreamFactory open);

    // The clip of that name, or nullptr.
    std::shared_ptr<const AudioClipData> Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // Seconds of a PCM clip; 0 for a streamed or unknown one.
    double LengthOf(std::string_view name) const;
    // Every clip name, sorted.
    std::vector<std::string> Names() const;
    size_t size() const { return clips_.size(); }

    // Changes whenever a clip is added or replaced, so users of resolved clips know to look again.
    uint64_t version() const { return version_; }

private:
    Status Add(AudioClipData clip);

    std::map<std::string, std::shared_ptr<const AudioClipData>, std::less<>> clips_;
    uint64_t version_ = 0;
};

} // namespace kt
