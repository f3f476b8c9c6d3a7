/*
 * Keeps sounds by name and checks them on the way in. The two AddPcm overloads and AddStreamed
 * each fill an AudioClipData and pass it to Add, which validates it, stores it in clips_ and
 * raises version_. Stored clips are const and handed out as shared pointers, so a holder keeps its
 * data even after the name is given to another clip.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace kt {

size_t AudioClipData::frameCount() const {
    // Protects the division for data that has not been through Add. As an example, 96000 stereo
    // samples are 48000 frames, one second at 48000 Hz.
    if (channels <= 0) return 0;
    const size_t samples = samplesFloat.empty() ? samples16.size() : samplesFloat.size();
    return samples / static_cast<size_t>(channels);
}

double AudioClipData::length() const {
    if (isStreamed() || sampleRate <= 0) return 0.0;
    return static_cast<double>(frameCount()) / sampleRate;
}

namespace {

LoadError ClipError(const std::string& name, const std::string& problem) {
    return LoadError{"audio clip '" + name + "': " + problem};
}

} // namespace

Status AudioClipLibrary::AddPcm(std::string name, int channels, int sampleRate,
                                std::vector<float> interleaved) {
    // Only the float overload needs this, as 16-bit integers have no NaN or infinity. It runs
    // before the name is moved away, because the error quotes it.
    for (size_t i = 0; i < interleaved.size(); ++i) {
        if (!std::isfinite(interleaved[i])) {
            std::ostringstream problem;
            problem << "sample " << i << " is not a finite number";
            return ClipError(name, problem.str());
        }
    }
    AudioClipData clip;
    clip.name = std::move(name);
    clip.channels = channels;
    clip.sampleRate = sampleRate;
    clip.samplesFloat = std::move(interleaved);
    return Add(std::move(clip));
}

Status AudioClipLibrary::AddPcm(std::string name, int channels, int sampleRate,
                                std::vector<int16_t> interleaved) {
    AudioClipData clip;
    clip.name = std::move(name);
    clip.channels = channels;
    clip.sampleRate = sampleRate;
    clip.samples16 = std::move(interleaved);
    return Add(std::move(clip));
}

Status AudioClipLibrary::AddStreamed(std::string name, int channels, int sampleRate,
                                     AudioStreamFactory open) {
    // With an empty factory isStreamed() would be false, and Add would complain about missing
    // samples instead.
    if (!open) return ClipError(name, "a streamed clip needs a reader factory");
    AudioClipData clip;
    clip.name = std::move(name);
    clip.channels = channels;
    clip.sampleRate = sampleRate;
    clip.openStream = std::move(open);
    return Add(std::move(clip));
}

// Every failed check returns before clips_ and version_ are touched.
Status AudioClipLibrary::Add(AudioClipData clip) {
    if (clip.name.empty()) return LoadError{"audio clip with an empty name"};
    if (clip.channels != 1 && clip.channels != 2) {
        std::ostringstream problem;
        problem << clip.channels << " channels (only 1 or 2 are played)";
        return ClipError(clip.name, problem.str());
    }
    // Both limits are themselves accepted.
    if (clip.sampleRate < kMinSampleRate || clip.sampleRate > kMaxSampleRate) {
        std::ostringstream problem;
        problem << "sample rate " << clip.sampleRate << " Hz is outside " << kMinSampleRate << ".."
                << kMaxSampleRate;
        return ClipError(clip.name, problem.str());
    }
    if (!clip.isStreamed()) {
        const size_t samples = clip.samplesFloat.empty() ? clip.samples16.size() : clip.samplesFloat.size();
        if (samples == 0) return ClipError(clip.name, "no samples");
        // Five samples in stereo leave a remainder of 1, half a frame, and are refused.
        if (samples % static_cast<size_t>(clip.channels) != 0) {
            std::ostringstream problem;
            problem << samples << " samples is not a whole number of " << clip.channels << "-channel frames";
            return ClipError(clip.name, problem.str());
        }
    }
    // The key is copied first because an assignment evaluates its right side before its left, and
    // that side moves the clip away, name included.
    std::string key = clip.name;
    clips_[std::move(key)] = std::make_shared<const AudioClipData>(std::move(clip));
    ++version_;
    return Success();
}

std::shared_ptr<const AudioClipData> AudioClipLibrary::Find(std::string_view name) const {
    // The map's transparent comparator searches by string_view without building a string.
    const auto found = clips_.find(name);
    return found == clips_.end() ? nullptr : found->second;
}

double AudioClipLibrary::LengthOf(std::string_view name) const {
    const auto clip = Find(name);
    return clip ? clip->length() : 0.0;
}

std::vector<std::string> AudioClipLibrary::Names() const {
    std::vector<std::string> names;
    names.reserve(clips_.size());
    // The map iterates in key order, which is what makes the result sorted.
    for (const auto& [name, clip] : clips_)
        names.push_back(name);
    return names;
}

} // namespace kt
