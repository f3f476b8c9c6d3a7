/*
 * Plays the world's AudioSource components through OpenAL, on a sound card or on a loopback device
 * that renders into memory. Once a frame, EndFrame compares what each source wants with the
 * Binding that records what the device was last told, and acts on the differences; then it
 * renders, refills streams, reports clips that have played out and drops replaced buffers. The
 * device objects live in Impl, are touched only with its context current, and are deleted by Close
 * before that context is destroyed. Without a context the frame's work is skipped and sources keep
 * their own state.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/BackendLog.h"
#include "engine/services/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kt {

namespace {

// The state last applied to a binding's clip, which can differ from what the device reports: a
// clip that has run out is still Playing here until CollectFinished sees it.
enum class Transport { Stopped, Playing, Paused };

// Opening the default device makes OpenAL Soft probe its back ends, and on a machine without a sound card
// ALSA's library and OpenAL's own log print some nine lines to standard error on every start. What failed
// is said once by our own "audio:" line instead: OpenAL's log is off unless ALSOFT_LOGLEVEL asks for it,
// and ALSA's messages go to a handler that drops them (set through the same libasound that OpenAL loads).
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietBackendProbing() {
    // The last argument 0 means do not overwrite, so a level the user has set in the environment
    // wins. It must be set before the first OpenAL call, because the library reads it when it
    // starts.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using SetHandler = int (*)(decltype(&DropAlsaMessage));
    // Being static, the library is loaded once per process, and it is never closed, so the handler
    // stays installed across later calls of Open.
    static void* const asound = dlopen("libasound.so.2", RTLD_LAZY);
    if (!asound) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(asound, "snd_lib_error_set_handler")))
        set(&DropAlsaMessage);
}

// The loopback device is rendered in slices no longer than this, with streams refilled in between, so
// a long frame cannot drain a stream's queue.
constexpr double kRenderSliceSeconds = 0.05;

// Packs index and generation into one number, so an object that reuses a destroyed one's index
// gets a new key and cannot inherit its binding. Index 3 with generation 2 gives 3 * 2^32 + 2 =
// 12884901890.
uint64_t KeyOf(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

// The frame count is kept beside the buffer because the last chunk of a stream may be shorter than
// the others, and framesPlayed must grow by what was really queued.
struct QueuedChunk {
    ALuint buffer;
    size_t frames;
};

// A streamed clip playing on one source: its reader and the device buffers it cycles through.
struct Stream {
    AudioStreamReader reader;
    std::vector<ALuint> buffers;    // all of them, owned
    // Each buffer is either here or in `queued`, never in both; Fill moves them between the two
    // and ResetStream puts all of them back here.
    std::vector<ALuint> free;       // not queued
    std::deque<QueuedChunk> queued; // in play order
    bool ended = true;              // the reader has nothing more (or none was opened yet)
    // Grows only when Fill takes a played chunk off the queue, so the chunk being heard is not in
    // it. It runs on across loops and returns to 0 in ResetStream.
    double framesPlayed = 0;        // frames of chunks already played since the start
    std::vector<float> scratch;
    std::vector<int16_t> scratch16;
};

struct OneShotVoice {
    ALuint source = 0;
    // Kept so that Sync can work out the voice's gain again when the source's own gain changes: a
    // source at 0.5 and a scale of 0.4 give 0.2.
    float volumeScale = 1.0f;
};

// What the device holds for one AudioSource.
struct Binding {
    ALuint source = 0;
    std::string clipName;
    // Starts at a value the library's counter does not begin with, so the first Sync looks the
    // clip up.
    uint64_t libraryVersion = ~uint64_t{0};
    // Holding the clip keeps its samples and its reader factory alive after the library has
    // replaced it, until Sync attaches the new one. Null means there is nothing to play: no name,
    // an unknown name or a clip the device refused.
    std::shared_ptr<const AudioClipData> clip;
    // Set only while a streamed clip is attached; a null pointer is how the other methods
    // recognise a PCM clip.
    std::unique_ptr<Stream> stream;
    Transport state = Transport::Stopped;
    unsigned playCount = 0;
    bool loop = false;
    float gain = -1.0f; // as applied to the device; -1: not yet
    float pitch = -1.0f;
    std::vector<OneShotVoice> oneShots;
    // The value of Impl's frame counter when the source was last found. EndFrame releases bindings
    // whose number is not the current one.
    uint64_t seenFrame = 0;
};

ALenum FloatFormat(int channels) { return channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32; }
ALenum ShortFormat(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// Scales by 32767 on both sides, so -1 gives -32767 and 0.5 gives 16383.5, rounded to 16384.
// Clamping comes first because a sample above 1 would not fit in 16 bits.
int16_t ToShort(float v) {
    const float clamped = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(clamped * 32767.0f));
}

} // namespace

struct AudioSystem::Impl {
    AudioSystem& owner;
    // True once an opening was tried, even if it found no output, so EndFrame does not probe for
    // devices again on every frame. `context` tells whether there is an output.
    bool opened = false;
    Output output = Output::None;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int rate = 0;
    bool hasFloat32 = false;

    // Loopback rendering.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool renderFloat = true;
    // The engine time at which rendered frame 0 lies; together with renderedFrames it tells Render
    // how many frames are still due.
    double renderBase = 0;
    long long renderedFrames = 0;
    std::vector<float> rendered;
    std::vector<int16_t> rendered16;

    // Keyed by the clip's address. The shared pointer in the value keeps that address from being
    // reused by another clip while its buffer is still listed.
    std::map<const AudioClipData*, std::pair<std::shared_ptr<const AudioClipData>, ALuint>> buffers;
    uint64_t prunedVersion = 0;
    std::unordered_map<uint64_t, Binding> bindings;
    // Survives Close, so reopening the output does not repeat warnings that were already given.
    std::set<std::string> warned;
    uint64_t frame = 0;

    explicit Impl(AudioSystem& system) : owner(system) {}

    // The current context is process-wide state that other code may change, so EndFrame, Probe and
    // Close call this before they touch sources or buffers.
    void MakeCurrent() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // True only the first time a key is seen. Keys carry a prefix such as "upload:" so that
    // different warnings about the same clip do not hide each other.
    bool WarnOnce(const std::string& key) { return warned.insert(key).second; }

    // --- devices ---------------------------------------------------------------------------------

    bool OpenDevice(const std::string& name) {
        device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        if (!device) return false;
        // The list is made of key and value pairs closed by a 0. HRTF is a filter for headphones
        // that would colour the sound; it is switched off only where the extension is present,
        // since the key means nothing otherwise.
        std::vector<ALCint> attributes;
        if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attributes = {ALC_HRTF_SOFT, ALC_FALSE};
        attributes.push_back(0);
        context = alcCreateContext(device, attributes.data());
        // A device without a context is of no use, and Open may go on to the loopback device,
        // which stores its handle in the same member.
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        // The device may run at a rate of its own choosing, so the real one is asked for.
        rate = frequency;
        output = Output::Device;
        return true;
    }

    bool OpenLoopback(int sampleRate) {
        // The null device is used here because the extension and its opening function must be
        // found before there is any device to ask.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (!openLoopback) return false;
        device = openLoopback(nullptr);
        if (!device) return false;
        auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(device, "alcIsRenderFormatSupportedSOFT"));
        renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
        const int frequency =
            std::clamp(sampleRate, AudioClipLibrary::kMinSampleRate, AudioClipLibrary::kMaxSampleRate);
        // Stays 0 when the functions are missing or neither format is supported. Then no context
        // is created, and the block below closes the device as it does for a failed context.
        ALCenum type = 0;
        if (isSupported && renderSamples) {
            if (isSupported(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
                type = ALC_FLOAT_SOFT;
            else if (isSupported(device, frequency, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
                type = ALC_SHORT_SOFT;
        }
        if (type != 0) {
            // A loopback device has no hardware to take its format from, so rate, channels and
            // sample type must all be given.
            std::vector<ALCint> attributes = {
                ALC_FREQUENCY,        frequency, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                ALC_FORMAT_TYPE_SOFT, type};
            if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
                attributes.push_back(ALC_HRTF_SOFT);
                attributes.push_back(ALC_FALSE);
            }
            attributes.push_back(0);
            context = alcCreateContext(device, attributes.data());
        }
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
            renderSamples = nullptr;
            return false;
        }
        renderFloat = type == ALC_FLOAT_SOFT;
        rate = frequency;
        output = Output::Loopback;
        return true;
    }

    // Closes whatever was open, then picks an output: the named or default device, then the
    // loopback device if the options allow it, then none. The options are taken by value because
    // the environment variable may override them.
    void Open(Options options) {
        Close();
        opened = true;
        QuietBackendProbing();
        if (const char* env = std::getenv("KICKTURN_AUDIO"); env && *env) {
            const std::string_view mode(env);
            if (mode == "loopback") options.loopbackOnly = true;
            if (mode == "none") {
                BackendLog::Warning(
                    "audio: KICKTURN_AUDIO=none: no output; sources keep their state without sound");
                // Leaves `opened` true and `context` null, so each EndFrame returns early instead
                // of opening a device after all.
                return;
            }
        }
        const std::string deviceLabel = options.deviceName.empty()
                                            ? "the default sound device"
                                            : "sound device '" + options.deviceName + "'";
        if (!options.loopbackOnly && OpenDevice(options.deviceName)) {
            const ALCchar* deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
            BackendLog::Info("audio: playing through '", deviceName ? deviceName : "?", "' at ", rate, " Hz");
        } else if (options.loopbackOnly || options.loopbackFallback) {
            if (OpenLoopback(options.loopbackSampleRate)) {
                if (options.loopbackOnly)
                    BackendLog::Info("audio: loopback output at ", rate,
                                     " Hz, rendered each frame; no sound card is used");
                else
                    BackendLog::Warning("audio: could not open ", deviceLabel,
                                        "; sound is rendered silently through the loopback device at ", rate,
                                        " Hz");
            } else {
                BackendLog::Warning(
                    "audio: no sound device and no loopback device; sources keep their state without sound");
            }
        } else {
            BackendLog::Warning("audio: could not open ", deviceLabel,
                                "; sources keep their state without sound");
        }
        if (!context) return;
        alcMakeContextCurrent(context);
        // Every source is heard as it is, wherever its object stands.
        alDistanceModel(AL_NONE);
        hasFloat32 = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        // Rendering starts from the present moment; without this the first Render would produce
        // all the time since the engine started.
        renderBase = owner.engine_.time().unscaledTime;
        renderedFrames = 0;
    }

    // Opened by the first frame's end rather than before the frame: that frame is heard too.
    void OpenForThisFrame() {
        Open({});
        // Moves the start back by one frame. If the frame ends at 2.0 s and lasted 0.02 s, the
        // base becomes 1.98 s, so at 48000 Hz Render finds 960 frames due instead of none.
        renderBase -= owner.engine_.time().unscaledDeltaTime;
    }

    // Order matters: sources go before the buffers they use, because OpenAL refuses to delete a
    // buffer still attached to a source, and the context goes before its device. With nothing open
    // it only resets the fields, so Open and the destructor can call it at any time.
    void Close() {
        if (context) {
            MakeCurrent();
            for (auto& [key, binding] : bindings)
                Release(binding);
            for (auto& [data, entry] : buffers)
                alDeleteBuffers(1, &entry.second);
        }
        bindings.clear();
        buffers.clear();
        if (context) {
            // A context must not be current while it is destroyed.
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        renderSamples = nullptr;
        output = Output::None;
        rate = 0;
        rendered.clear();
        opened = false;
    }

    // --- clips -----------------------------------------------------------------------------------

    // The device buffer of a PCM clip, made on first use; 0 when the device refuses it.
    ALuint BufferFor(const std::shared_ptr<const AudioClipData>& clip) {
        // One buffer serves every source and one-shot that plays the same clip.
        if (const auto found = buffers.find(clip.get()); found != buffers.end()) return found->second.second;
        ALuint buffer = 0;
        // OpenAL keeps the first error until it is read, so an old one is cleared here; otherwise
        // it would be blamed on the call below.
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            if (WarnOnce("buffers"))
                BackendLog::Warning("audio: the device refuses more sound buffers; clip '", clip->name,
                                    "' is silent");
            return 0;
        }
        if (!clip->samplesFloat.empty() && hasFloat32) {
            alBufferData(buffer, FloatFormat(clip->channels), clip->samplesFloat.data(),
                         static_cast<ALsizei>(clip->samplesFloat.size() * sizeof(float)), clip->sampleRate);
        } else if (!clip->samplesFloat.empty()) {
            // The device takes no float samples, so they are converted into a temporary copy;
            // alBufferData copies the data, and the vector may go at the end of the block.
            std::vector<int16_t> converted(clip->samplesFloat.size());
            std::transform(clip->samplesFloat.begin(), clip->samplesFloat.end(), converted.begin(), ToShort);
            alBufferData(buffer, ShortFormat(clip->channels), converted.data(),
                         static_cast<ALsizei>(converted.size() * sizeof(int16_t)), clip->sampleRate);
        } else {
            alBufferData(buffer, ShortFormat(clip->channels), clip->samples16.data(),
                         static_cast<ALsizei>(clip->samples16.size() * sizeof(int16_t)), clip->sampleRate);
        }
        if (alGetError() != AL_NO_ERROR) {
            // A refused clip is not remembered in `buffers`, so the next request tries the upload
            // again, while the warning is given only once.
            alDeleteBuffers(1, &buffer);
            if (WarnOnce("upload:" + clip->name))
                BackendLog::Warning("audio: the device refused clip '", clip->name, "'; it is silent");
            return 0;
        }
        buffers.emplace(clip.get(), std::make_pair(clip, buffer));
        return buffer;
    }

    // Buffers of clips that were replaced in the library go once nothing plays them (the device
    // refuses to delete a buffer in use, and then it is tried again at the next change).
    void PruneBuffers() {
        const AudioClipLibrary& library = owner.clips_;
        if (prunedVersion == library.version()) return;
        prunedVersion = library.version();
        for (auto it = buffers.begin(); it != buffers.end();) {
            // Compares pointers, not names: a clip replaced under the same name is a different
            // object, and its old buffer is then no longer wanted.
            if (library.Find(it->second.first->name) == it->second.first) {
                ++it;
                continue;
            }
            alGetError();
            alDeleteBuffers(1, &it->second.second);
            if (alGetError() == AL_NO_ERROR) {
                it = buffers.erase(it);
            } else {
                // Puts the mark out of step with the library, so the next frame's call goes
                // through the list again rather than returning at the top.
                prunedVersion = ~uint64_t{0};
                ++it;
            }
        }
    }

    std::shared_ptr<const AudioClipData> Resolve(const std::string& name, const AudioSource& source) {
        if (name.empty()) return nullptr;
        auto clip = owner.clips_.Find(name);
        if (!clip && WarnOnce("unknown:" + name))
            BackendLog::Warning("audio: unknown clip '", name, "' (audio source on '",
                                source.gameObject().name(), "'); it plays silence");
        return clip;
    }

    // --- sources ---------------------------------------------------------------------------------

    ALuint NewSource() {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            if (WarnOnce("sources"))
                BackendLog::Warning("audio: the device has no more sources; some sounds are not heard");
            return 0;
        }
        // Relative to the listener and at its position, a mono clip is not panned to one side.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        return source;
    }

    // Swaps the clip a binding holds without starting it; Sync marks the binding as stopped and
    // then calls Start if the source is playing. Expects b.source to exist.
    void Attach(Binding& b, std::shared_ptr<const AudioClipData> clip) {
        Detach(b);
        b.clip = std::move(clip);
        if (!b.clip) return;
        if (b.clip->isStreamed()) {
            b.stream = std::make_unique<Stream>();
            b.stream->buffers.resize(kStreamChunks);
            alGenBuffers(kStreamChunks, b.stream->buffers.data());
            b.stream->free = b.stream->buffers;
            // The device must not loop a queue: a looping source never reports its buffers as
            // processed, so Fill would get none back. Streams are looped in Fill by opening a new
            // reader.
            alSourcei(b.source, AL_LOOPING, AL_FALSE);
        } else if (const ALuint buffer = BufferFor(b.clip)) {
            alSourcei(b.source, AL_BUFFER, static_cast<ALint>(buffer));
        } else {
            // Treated from here on as having no clip. Sync tries again when the source's clip name
            // or the library's version changes.
            b.clip = nullptr;
        }
    }

    // Stops first, because a playing source refuses a change of buffer. Setting the buffer to 0
    // also empties a stream's queue, and only then can the stream's own buffers be deleted. A PCM
    // buffer is left alone, since `buffers` owns it and others may be using it.
    void Detach(Binding& b) {
        alSourceStop(b.source);
        alSourcei(b.source, AL_BUFFER, 0);
        if (b.stream)
            alDeleteBuffers(static_cast<ALsizei>(b.stream->buffers.size()), b.stream->buffers.data());
        b.stream.reset();
        b.clip = nullptr;
    }

    // Deletes the binding's sources, one-shots included, but not the PCM buffers they share. A
    // binding that never got a source passes through unharmed.
    void Release(Binding& b) {
        for (OneShotVoice& voice : b.oneShots) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
        b.oneShots.clear();
        if (b.source) {
            Detach(b);
            alDeleteSources(1, &b.source);
            b.source = 0;
        }
    }

    // Empties a stream's queue (the source must be stopped) and forgets its reader.
    static void ResetStream(ALuint source, Stream& stream) {
        // Takes every buffer off the queue at once, played or not, which is why all of them can be
        // listed as free below.
        alSourcei(source, AL_BUFFER, 0);
        stream.queued.clear();
        stream.free = stream.buffers;
        stream.reader = {};
        stream.ended = true;
        stream.framesPlayed = 0;
    }

    // Queues the next chunks of a stream into every free buffer.
    void Fill(Binding& b) {
        Stream& st = *b.stream;
        ALint processed = 0;
        alGetSourcei(b.source, AL_BUFFERS_PROCESSED, &processed);
        // Buffers come off the queue in the order they went on, so the front entry is always the
        // one being returned.
        for (; processed > 0 && !st.queued.empty(); --processed) {
            ALuint buffer = st.queued.front().buffer;
            alSourceUnqueueBuffers(b.source, 1, &buffer);
            st.framesPlayed += static_cast<double>(st.queued.front().frames);
            st.queued.pop_front();
            st.free.push_back(buffer);
        }
        const int channels = b.clip->channels;
        const size_t chunk = kStreamChunkFrames;
        st.scratch.resize(chunk * static_cast<size_t>(channels));
        // True while a reader opened by this call has given nothing yet, which is how an empty
        // clip is told from one that merely reached its end.
        bool freshReader = false;
        while (!st.free.empty() && !st.ended) {
            size_t got = 0;
            // Fills one whole chunk, across the loop point if need be. Were a chunk 1000 frames
            // and the reader ended after 600, a looping source would take the other 400 from a new
            // reader, so the loop has no gap.
            while (got < chunk) {
                const size_t asked = chunk - got;
                size_t n =
                    st.reader
                        ? st.reader(std::span<float>(st.scratch.data() + got * channels, asked * channels))
                        : 0;
                // A reader that claims more than it was asked for must not push `got` past the
                // chunk, which is the size of the scratch buffer.
                n = std::min(n, asked);
                got += n;
                if (n > 0) freshReader = false;
                if (n < asked) {
                    // The stream ended: a looping source starts it over; one that gives nothing at all
                    // right after opening has nothing to loop.
                    if (b.loop && !(n == 0 && freshReader)) {
                        st.reader = b.clip->openStream();
                        freshReader = true;
                        continue;
                    }
                    // What was read before the end is still queued below as a shorter chunk.
                    st.ended = true;
                    break;
                }
            }
            // The stream ended exactly on a chunk boundary or was empty; there is nothing to queue
            // and the buffer stays free.
            if (got == 0) break;
            const ALuint buffer = st.free.back();
            st.free.pop_back();
            if (hasFloat32) {
                alBufferData(buffer, FloatFormat(channels), st.scratch.data(),
                             static_cast<ALsizei>(got * channels * sizeof(float)), b.clip->sampleRate);
            } else {
                st.scratch16.resize(got * channels);
                std::transform(st.scratch.begin(), st.scratch.begin() + static_cast<long>(got * channels),
                               st.scratch16.begin(), ToShort);
                alBufferData(buffer, ShortFormat(channels), st.scratch16.data(),
                             static_cast<ALsizei>(got * channels * sizeof(int16_t)), b.clip->sampleRate);
            }
            alSourceQueueBuffers(b.source, 1, &buffer);
            st.queued.push_back({buffer, got});
        }
    }

    // Rewinds the clip to its start; plays it when asked, else leaves it ready to play.
    void Start(Binding& b, bool play) {
        // Has to come before ResetStream, which changes the source's buffer.
        alSourceStop(b.source);
        if (b.stream) {
            ResetStream(b.source, *b.stream);
            b.stream->reader = b.clip->openStream();
            b.stream->ended = false;
            // The queue is filled before playing, because a source told to play with an empty
            // queue stops at once.
            Fill(b);
        } else {
            alSourcei(b.source, AL_LOOPING, b.loop ? AL_TRUE : AL_FALSE);
            alSourceRewind(b.source);
        }
        if (play) alSourcePlay(b.source);
    }

    void StopClip(Binding& b) {
        alSourceStop(b.source);
        // Lets go of the reader too, so the next Start opens a new one from the beginning. A PCM
        // buffer stays attached.
        if (b.stream) ResetStream(b.source, *b.stream);
    }

    // Looks at each voice's real state, so one-shots that have already ended are not started
    // again.
    void SetOneShotsPaused(Binding& b, bool paused) {
        for (OneShotVoice& voice : b.oneShots) {
            ALint state = 0;
            alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
            if (paused && state == AL_PLAYING) alSourcePause(voice.source);
            if (!paused && state == AL_PAUSED) alSourcePlay(voice.source);
        }
    }

    // Brings one binding in line with its source, in this order: clip, looping, gain and pitch,
    // transport, then new one-shots. One-shots come last because Launch uses the gain and pitch
    // stored here.
    void Sync(Binding& b, AudioSource& s) {
        const AudioClipLibrary& library = owner.clips_;
        bool restart = false;
        // Any change to the library causes a new lookup, but only a different clip object causes a
        // new attachment, so adding an unrelated clip does not interrupt the sound.
        if (b.clipName != s.clip.name || b.libraryVersion != library.version()) {
            auto clip = Resolve(s.clip.name, s);
            if (clip != b.clip) {
                Attach(b, std::move(clip));
                b.state = Transport::Stopped;
                restart = true;
            }
            b.clipName = s.clip.name;
            b.libraryVersion = library.version();
        }

        // Set before Start can run, since both Start and Fill read it.
        b.loop = s.loop;
        if (b.clip && !b.stream) alSourcei(b.source, AL_LOOPING, b.loop ? AL_TRUE : AL_FALSE);
        // Volume 0.8 in a group at 0.5 gives 0.4; a muted source goes on playing at gain 0 and so
        // keeps its place in the clip.
        const float gain = s.mute ? 0.0f
                                  : std::clamp(s.volume, 0.0f, 1.0f) *
                                        owner.engine_.Service<AudioMixer>().GroupVolume(s.group);
        // A pitch that is not finite counts as 1, and zero or negative ones are raised to
        // kMinPitch, because OpenAL refuses them.
        const float pitch = std::max(std::isfinite(s.pitch) ? s.pitch : 1.0f, kMinPitch);
        // The stored -1 can equal neither value at first, so a new source always gets both.
        if (gain != b.gain || pitch != b.pitch) {
            b.gain = gain;
            b.pitch = pitch;
            alSourcef(b.source, AL_GAIN, gain);
            alSourcef(b.source, AL_PITCH, pitch);
            for (const OneShotVoice& voice : b.oneShots) {
                alSourcef(voice.source, AL_GAIN, gain * voice.volumeScale);
                alSourcef(voice.source, AL_PITCH, pitch);
            }
        }

        const Transport desired = s.isPlaying()  ? Transport::Playing
                                  : s.isPaused() ? Transport::Paused
                                                 : Transport::Stopped;
        // Catches a Play on a clip that was already playing, which the transport state alone would
        // not show. Several calls within one frame make one restart.
        if (s.playCount() != b.playCount) {
            b.playCount = s.playCount();
            restart = true;
        }
        // Without a clip only the state is recorded, so nothing reaches the device; when a clip
        // turns up later it is attached and started like any other.
        if (b.clip) {
            switch (desired) {
            case Transport::Playing:
                if (restart || b.state == Transport::Stopped)
                    Start(b, true);
                else if (b.state == Transport::Paused)
                    alSourcePlay(b.source);
                break;
            case Transport::Paused:
                // A source that was played and paused within the same frame is rewound and made
                // ready, but not started.
                if (restart)
                    Start(b, false);
                else if (b.state == Transport::Playing)
                    alSourcePause(b.source);
                break;
            case Transport::Stopped:
                if (b.state != Transport::Stopped) StopClip(b);
                break;
            }
        }
        if (desired == Transport::Paused && b.state == Transport::Playing) SetOneShotsPaused(b, true);
        if (desired == Transport::Playing && b.state == Transport::Paused) SetOneShotsPaused(b, false);
        b.state = desired;

        for (const AudioSource::OneShot& shot : s.TakeOneShots())
            Launch(b, s, shot);
    }

    // Gives the one-shot a device source of its own, so it overlaps the clip and other one-shots.
    // CollectFinished deletes that source once it has stopped.
    void Launch(Binding& b, const AudioSource& s, const AudioSource::OneShot& shot) {
        auto clip = Resolve(shot.clip.name, s);
        if (!clip) return;
        // A stream needs its own reader and regular refilling, and a one-shot voice has neither.
        if (clip->isStreamed()) {
            if (WarnOnce("streamed-oneshot:" + clip->name))
                BackendLog::Warning("audio: clip '", clip->name,
                                    "' is streamed and cannot be played as a one-shot");
            return;
        }
        const ALuint buffer = BufferFor(clip);
        if (!buffer) return;
        const ALuint voice = NewSource();
        if (!voice) return;
        // OpenAL refuses a negative gain, so a negative scale becomes silence.
        const float scale = std::max(shot.volumeScale, 0.0f);
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(voice, AL_GAIN, b.gain * scale);
        alSourcef(voice, AL_PITCH, b.pitch);
        alSourcePlay(voice);
        b.oneShots.push_back({voice, scale});
    }

    // Paused streams are filled too, while stopped ones have no reader and are passed over.
    void RefillStreams() {
        for (auto& [key, b] : bindings)
            if (b.stream && !b.stream->ended && b.state != Transport::Stopped) Fill(b);
    }

    // Renders up to the current engine time into `rendered`, which EndFrame has just cleared.
    void Render() {
        const double elapsed = owner.engine_.time().unscaledTime - renderBase;
        // The target comes from the total time, so rounding does not add up. At 44100 Hz and 144
        // frames a second each frame is due 306.25 samples; rounding each alone gives 1224 after
        // four frames, the total gives 1225.
        const long long target = std::llround(elapsed * rate);
        const long long frames = target - renderedFrames;
        // Nothing is due while engine time stands still.
        if (frames <= 0) return;
        rendered.resize(static_cast<size_t>(frames) * kOutputChannels);
        // At 48000 Hz a slice is 2400 frames, so a hitch of 0.12 s is rendered as 2400, 2400 and
        // 960, with the streams refilled before each.
        const long long slice = std::max<long long>(1, std::llround(kRenderSliceSeconds * rate));
        for (long long done = 0; done < frames;) {
            const long long n = std::min(slice, frames - done);
            RefillStreams();
            float* into = rendered.data() + done * kOutputChannels;
            if (renderFloat) {
                renderSamples(device, into, static_cast<ALCsizei>(n));
            } else {
                rendered16.resize(static_cast<size_t>(n) * kOutputChannels);
                renderSamples(device, rendered16.data(), static_cast<ALCsizei>(n));
                // Dividing by 32768 maps the lowest value, -32768, to exactly -1.
                for (size_t i = 0; i < rendered16.size(); ++i)
                    into[i] = rendered16[i] / 32768.0f;
            }
            done += n;
        }
        renderedFrames = target;
    }

    // Deletes one-shot voices that have ended, then checks whether the clip itself has stopped
    // although it should be playing.
    void CollectFinished(Binding& b, AudioSource& s) {
        for (auto voice = b.oneShots.begin(); voice != b.oneShots.end();) {
            ALint state = 0;
            alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
            // Paused voices are not in this state, so they are kept until they are resumed and
            // end.
            if (state == AL_STOPPED) {
                alDeleteSources(1, &voice->source);
                voice = b.oneShots.erase(voice);
            } else {
                ++voice;
            }
        }
        if (b.state != Transport::Playing || !b.clip) return;
        ALint state = 0;
        alGetSourcei(b.source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED) return;
        if (b.stream && !b.stream->ended) {
            // The queue ran dry before the stream ended (a long hitch on a real device): go on.
            Fill(b);
            alSourcePlay(b.source);
            return;
        }
        b.state = Transport::Stopped;
        if (b.stream) ResetStream(b.source, *b.stream);
        // A looping source whose clip ran out (its loop was switched on too late) keeps playing: the
        // next sync sees it wanting to play and starts the clip again.
        s.NotifyFinished();
    }

    // Every source is synced before Render, so that changes made in this frame are heard in it,
    // and finished clips are collected after it, so that a clip ending within the rendered span is
    // reported in the same frame.
    void EndFrame() {
        if (!opened) OpenForThisFrame();
        if (!context) return;
        MakeCurrent();
        ++frame;
        rendered.clear();
        const std::vector<AudioSource*> sources = owner.engine_.world().FindObjectsOfType<AudioSource>();
        for (AudioSource* s : sources) {
            Binding& b = bindings[KeyOf(s->id())];
            // A source the device has no room for keeps an old seenFrame, so its binding is
            // removed below and tried afresh next frame. Its one-shots are not taken.
            if (!b.source && !(b.source = NewSource())) continue;
            b.seenFrame = frame;
            Sync(b, *s);
        }
        // Sources destroyed, disabled or on an inactive object fall silent.
        for (auto it = bindings.begin(); it != bindings.end();) {
            if (it->second.seenFrame == frame) {
                ++it;
                continue;
            }
            Release(it->second);
            it = bindings.erase(it);
        }
        if (output == Output::Loopback) Render();
        RefillStreams();
        for (AudioSource* s : sources)
            if (const auto found = bindings.find(KeyOf(s->id())); found != bindings.end())
                CollectFinished(found->second, *s);
        // Comes last, when Sync and the release of bindings have let go of old clips.
        PruneBuffers();
    }

    // Reports what the device itself says rather than what the binding recorded. A source with no
    // binding gets a default probe.
    SourceProbe Probe(const AudioSource& s) const {
        SourceProbe probe;
        const auto found = bindings.find(KeyOf(s.id()));
        if (!context || found == bindings.end() || !found->second.source) return probe;
        MakeCurrent();
        const Binding& b = found->second;
        probe.bound = true;
        probe.clip = b.clip ? b.clip->name : std::string();
        ALint state = 0;
        alGetSourcei(b.source, AL_SOURCE_STATE, &state);
        probe.state = state == AL_PLAYING   ? SourceProbe::State::Playing
                      : state == AL_PAUSED  ? SourceProbe::State::Paused
                      : state == AL_STOPPED ? SourceProbe::State::Stopped
                                            : SourceProbe::State::Initial;
        if (b.stream && b.clip) {
            ALint sampleOffset = 0;
            alGetSourcei(b.source, AL_SAMPLE_OFFSET, &sampleOffset);
            // The device counts its offset from the start of the queue, so the chunks already
            // taken off are added: 8192 frames played and an offset of 808 at 48000 Hz give 9000 /
            // 48000 = 0.1875 s.
            probe.offsetSeconds = (b.stream->framesPlayed + sampleOffset) / b.clip->sampleRate;
        } else {
            ALfloat seconds = 0;
            alGetSourcef(b.source, AL_SEC_OFFSET, &seconds);
            probe.offsetSeconds = seconds;
        }
        alGetSourcef(b.source, AL_GAIN, &probe.gain);
        alGetSourcef(b.source, AL_PITCH, &probe.pitch);
        ALint looping = 0;
        alGetSourcei(b.source, AL_LOOPING, &looping);
        probe.looping = looping == AL_TRUE;
        for (const OneShotVoice& voice : b.oneShots) {
            ALint voiceState = 0;
            alGetSourcei(voice.source, AL_SOURCE_STATE, &voiceState);
            if (voiceState != AL_PLAYING) continue;
            // The count covers every playing voice, but the gain is that of the first one only.
            if (probe.oneShotsPlaying++ == 0) alGetSourcef(voice.source, AL_GAIN, &probe.oneShotGain);
        }
        return probe;
    }
};

// Opens no device; that waits for Open or for the first EndFrame.
AudioSystem::AudioSystem(EngineContext& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}

// Impl has no destructor that frees device objects, so they must be released here.
AudioSystem::~AudioSystem() { impl_->Close(); }

void AudioSystem::EndFrame() { impl_->EndFrame(); }

void AudioSystem::Open(const Options& options) { impl_->Open(options); }

// Also true when opening found no output; output() tells the two apart.
bool AudioSystem::isOpen() const { return impl_->opened; }

AudioSystem::Output AudioSystem::output() const { return impl_->output; }

int AudioSystem::sampleRate() const { return impl_->rate; }

// Holds the last frame's samples in loopback mode and is empty otherwise. The view is good only
// until the next EndFrame or Open, which clear the vector behind it.
std::span<const float> AudioSystem::renderedSamples() const { return impl_->rendered; }

AudioSystem::SourceProbe AudioSystem::Probe(const AudioSource& source) const { return impl_->Probe(source); }

// Counts the clip source and the one-shot voices of each binding, finished voices included until
// CollectFinished removes them.
int AudioSystem::deviceSourceCount() const {
    int count = 0;
    for (const auto& [key, b] : impl_->bindings)
        count += (b.source ? 1 : 0) + static_cast<int>(b.oneShots.size());
    return count;
}

} // namespace kt
