// The background music: two endless tracks played by a small synthesised band, made chunk by chunk
// while a source plays them.
//
// A track is an arrangement of 16 bars that repeats: on every sixteenth-note step the arranger names
// the notes that start (drums, bass, chords, a melody), and the band renders voices for them, sends
// the keys and the melody through a stereo echo and finishes the mix. Because the stream never ends
// and the band keeps its state across the repeat, the loop has no seam. Every random choice (ghost
// notes, the vinyl's crackle) comes from the track's own seeded noise, so a track sounds the same on
// every play.
//   Music1: lo-fi, 80 BPM with swung sixteenths; electric piano on ii-V-I-vi in C, a round bass, soft
//           drums, a breathy flute melody in the second half, vinyl crackle and a dark master filter.
//   Music2: skate punk, 176 BPM; distorted power chords on G-D-Em-C, muted eighths in the verse, the
//           fast skate beat and a square-wave hook in the chorus, a snare fill into the repeat.
#include "engine/audio/Synth.h"
#include "game/sounds/GameSoundsParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace kt::sounds {

using synth::Adsr;
using synth::Biquad;
using synth::Noise;
using synth::SinCycles;

namespace {

constexpr float kRate = static_cast<float>(kSampleRate);
constexpr int kStepsPerBar = 16;
constexpr int kBarsPerCycle = 16;
constexpr int kMaxVoices = 48;

enum class Instrument {
    Kick,
    Snare,
    HatClosed,
    HatOpen,
    Cymbal,
    Bass,
    PunkBass,
    Keys,
    Flute,
    Guitar,
    MutedGuitar,
    Lead
};

struct Note {
    Instrument instrument;
    float midi = 60.0f;
    float steps = 1.0f;    // held for this many sixteenths
    float velocity = 1.0f; // 0..1
    float pan = 0.0f;      // -1 left .. 1 right
    float delay = 0.0f;    // seconds after the step (strums)
};

struct Voice {
    bool active = false;
    Instrument instrument = Instrument::Kick;
    double t = 0.0;    // seconds since the note began (negative while delayed)
    float held = 0.0f; // seconds
    float hz = 0.0f;
    float amp = 0.0f;
    float left = 0.7f, right = 0.7f;
    float send = 0.0f; // share sent to the echo
    std::array<double, 6> phase{};
    Biquad filter, filter2;
};

// The arrangement: the notes that start on `step` (0..15) of `bar` (0..15).
using Arranger = void (*)(int bar, int step, Noise& noise, std::vector<Note>& notes);

struct Style {
    float bpm;
    float swing; // 0.5 straight; the share of a sixteenth pair taken by its first note
    uint64_t seed;
    bool lofi; // master filter, crackle and hiss
    float masterGain;
    Arranger arrange;
};

class Band {
public:
    explicit Band(const Style& style)
        : style_(style), noise_(style.seed), echoLeft_(Frames(1.0)), echoRight_(Frames(1.0)) {
        stepSeconds_ = 60.0 / style.bpm / 4.0;
        masterLeft_.Set(Biquad::Type::Lowpass, style.lofi ? 4600.0f : 9500.0f, 0.7f, kRate);
        masterRight_.Set(Biquad::Type::Lowpass, style.lofi ? 4600.0f : 9500.0f, 0.7f, kRate);
        crackleFilter_.Set(Biquad::Type::Bandpass, 2500.0f, 0.8f, kRate);
        echoTone_.SetCutoff(2400.0f, kRate);
        notes_.reserve(16);
    }

    size_t Read(std::span<float> out) {
        const size_t frames = out.size() / 2;
        for (size_t i = 0; i < frames; ++i) {
            while (frame_ >= nextStepFrame_)
                StartStep();
            float left = 0.0f, right = 0.0f;
            Render(left, right);
            out[2 * i] = left;
            out[2 * i + 1] = right;
            ++frame_;
        }
        return frames;
    }

private:
    long long StepFrame(long long step) const {
        const double swingShift = (step % 2 == 1) ? (style_.swing - 0.5) * 2.0 * stepSeconds_ : 0.0;
        return std::llround((static_cast<double>(step) * stepSeconds_ + swingShift) * kRate);
    }

    void StartStep() {
        const int bar = static_cast<int>((step_ / kStepsPerBar) % kBarsPerCycle);
        const int step = static_cast<int>(step_ % kStepsPerBar);
        notes_.clear();
        style_.arrange(bar, step, noise_, notes_);
        for (const Note& note : notes_)
            Start(note);
        ++step_;
        nextStepFrame_ = StepFrame(step_);
    }

    void Start(const Note& note) {
        Voice* voice = nullptr;
        for (Voice& v : voices_)
            if (!v.active) {
                voice = &v;
                break;
            }
        if (!voice) // all busy: the oldest gives way
            voice = &*std::max_element(voices_.begin(), voices_.end(),
                                       [](const Voice& a, const Voice& b) { return a.t < b.t; });
        *voice = Voice{};
        voice->active = true;
        voice->instrument = note.instrument;
        voice->t = -note.delay;
        voice->held = note.steps * static_cast<float>(stepSeconds_);
        voice->hz = synth::MidiToHz(note.midi);
        voice->amp = note.velocity;
        const double angle = 0.125 * (1.0 + std::clamp(note.pan, -1.0f, 1.0f)); // equal-power pan
        voice->left = SinCycles(angle + 0.25);
        voice->right = SinCycles(angle);
        switch (note.instrument) {
        case Instrument::Snare:
            voice->filter.Set(Biquad::Type::Bandpass, style_.lofi ? 1500.0f : 2200.0f, 0.6f, kRate);
            break;
        case Instrument::HatClosed:
        case Instrument::HatOpen: // the lo-fi master filter would swallow a bright hat
            voice->filter.Set(Biquad::Type::Highpass, style_.lofi ? 3600.0f : 7500.0f, 0.7f, kRate);
            break;
        case Instrument::Cymbal:
            voice->filter.Set(Biquad::Type::Highpass, 4500.0f, 0.7f, kRate);
            voice->filter2.Set(Biquad::Type::Bandpass, 7800.0f, 1.5f, kRate);
            break;
        case Instrument::PunkBass: voice->filter.Set(Biquad::Type::Lowpass, 900.0f, 0.8f, kRate); break;
        case Instrument::Flute:
            voice->filter.Set(Biquad::Type::Bandpass, voice->hz * 2.0f, 3.0f, kRate);
            voice->send = 0.45f;
            break;
        case Instrument::Keys: voice->send = 0.35f; break;
        case Instrument::Guitar: voice->filter.Set(Biquad::Type::Lowpass, 3200.0f, 0.8f, kRate); break;
        case Instrument::MutedGuitar: voice->filter.Set(Biquad::Type::Lowpass, 1300.0f, 0.9f, kRate); break;
        case Instrument::Lead:
            voice->filter.Set(Biquad::Type::Lowpass, 3600.0f, 0.7f, kRate);
            voice->send = 0.3f;
            break;
        default: break;
        }
        // Detuned pairs start apart, so they do not cancel at the first sample.
        for (size_t k = 0; k < voice->phase.size(); ++k)
            voice->phase[k] = 0.17 * static_cast<double>(k);
    }

    static float Saw(double phase) { return static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0); }

    // One sample of a voice; clears `active` when it has died away.
    float Sample(Voice& v, float wobble) {
        const float t = static_cast<float>(v.t);
        const float dt = 1.0f / kRate;
        auto advance = [&](size_t k, float hz) {
            v.phase[k] += hz * dt;
            if (v.phase[k] >= 1.0) v.phase[k] -= 1.0;
            return v.phase[k];
        };
        float out = 0.0f;
        switch (v.instrument) {
        case Instrument::Kick: {
            const float hz = 46.0f + 100.0f * std::exp(-t / 0.03f);
            out = SinCycles(advance(0, hz)) * std::exp(-t / (style_.lofi ? 0.22f : 0.16f));
            if (t < 0.003f) out += 0.4f * noise_.White() * (1.0f - t / 0.003f);
            out *= 1.1f;
            if (t > 1.0f) v.active = false;
            break;
        }
        case Instrument::Snare: {
            const float tone = 0.45f * SinCycles(advance(0, 185.0f)) * std::exp(-t / 0.05f);
            const float rattle =
                1.6f * v.filter.Process(noise_.White()) * std::exp(-t / (style_.lofi ? 0.09f : 0.1f));
            out = 0.8f * (tone + rattle);
            if (t > 0.7f) v.active = false;
            break;
        }
        case Instrument::HatClosed:
        case Instrument::HatOpen: {
            const float tau = v.instrument == Instrument::HatOpen ? 0.14f : 0.025f;
            out = 0.5f * v.filter.Process(noise_.White()) * std::exp(-t / tau);
            if (t > tau * 8.0f) v.active = false;
            break;
        }
        case Instrument::Cymbal: {
            const float n = v.filter.Process(noise_.White());
            out = 0.35f * (n + 0.8f * v.filter2.Process(n)) * std::exp(-t / 0.8f);
            if (t > 4.0f) v.active = false;
            break;
        }
        case Instrument::Bass: {
            const Adsr env{0.006f, 0.3f, 0.65f, 0.08f};
            const double p = advance(0, v.hz);
            out = 0.9f * env.At(t, v.held) *
                  (SinCycles(p) + 0.18f * SinCycles(2.0 * p) + 0.06f * SinCycles(3.0 * p));
            if (t > env.length(v.held)) v.active = false;
            break;
        }
        case Instrument::PunkBass: {
            const Adsr env{0.003f, 0.12f, 0.8f, 0.04f};
            const float raw = Saw(advance(0, v.hz)) + 0.5f * SinCycles(advance(1, v.hz * 0.5f));
            out = 0.55f * env.At(t, v.held) * synth::SoftClip(1.4f * v.filter.Process(raw));
            if (t > env.length(v.held)) v.active = false;
            break;
        }
        case Instrument::Keys: {
            // Electric piano: a sine carrier bent by a sine at the same pitch, brightest at the strike.
            const Adsr env{0.004f, 1.6f, 0.25f, 0.35f};
            const float hz = v.hz * wobble;
            const float index = 1.1f * std::exp(-t / 0.45f) + 0.12f;
            const double modulator = advance(1, hz);
            const double carrier = advance(0, hz);
            const float tremolo = 1.0f + 0.08f * SinCycles(4.6 * v.t);
            out = 0.45f * env.At(t, v.held) * tremolo *
                  SinCycles(carrier + index * SinCycles(modulator) / 6.2832f);
            if (t > env.length(v.held)) v.active = false;
            break;
        }
        case Instrument::Flute: {
            const Adsr env{0.06f, 0.25f, 0.8f, 0.25f};
            const float vibrato = 1.0f + (t > 0.2f ? 0.004f * SinCycles(5.0 * v.t) : 0.0f);
            const double p = advance(0, v.hz * wobble * vibrato);
            const float breath = v.filter.Process(noise_.White());
            out = 0.35f * env.At(t, v.held) * (SinCycles(p) + 0.12f * SinCycles(2.0 * p) + 0.5f * breath);
            if (t > env.length(v.held)) v.active = false;
            break;
        }
        case Instrument::Guitar:
        case Instrument::MutedGuitar: {
            // A power chord (root, fifth, octave; two slightly detuned saws each) through a driven amp.
            const bool muted = v.instrument == Instrument::MutedGuitar;
            const Adsr env = muted ? Adsr{0.002f, 0.08f, 0.0f, 0.03f} : Adsr{0.003f, 0.4f, 0.7f, 0.1f};
            const float ratios[3] = {1.0f, 1.4983f, 2.0f};
            float raw = 0.0f;
            for (size_t k = 0; k < 3; ++k) {
                raw += Saw(advance(2 * k, v.hz * ratios[k] * 1.002f));
                raw += Saw(advance(2 * k + 1, v.hz * ratios[k] * 0.998f));
            }
            const float driven = synth::SoftClip(0.9f * raw);
            out = (muted ? 0.5f : 0.3f) * env.At(t, v.held) * v.filter.Process(driven);
            if (t > env.length(v.held)) v.active = false;
            break;
        }
        case Instrument::Lead: {
            const Adsr env{0.01f, 0.2f, 0.7f, 0.1f};
            const float vibrato = 1.0f + (t > 0.15f ? 0.005f * SinCycles(5.5 * v.t) : 0.0f);
            const double p = advance(0, v.hz * vibrato);
            const float square = p < 0.35 ? 1.0f : -1.0f;
            out = 0.2f * env.At(t, v.held) * synth::SoftClip(1.2f * v.filter.Process(square));
            if (t > env.length(v.held)) v.active = false;
            break;
        }
        }
        return out * v.amp;
    }

    void Render(float& left, float& right) {
        const double now = static_cast<double>(frame_) / kRate;
        // Tape wobble: the pitched instruments drift a quarter of a percent, slowly.
        const float wobble = style_.lofi ? 1.0f + 0.0025f * SinCycles(0.55 * now) : 1.0f;
        float echoIn = 0.0f;
        for (Voice& v : voices_) {
            if (!v.active) continue;
            if (v.t >= 0.0) {
                const float s = Sample(v, wobble);
                left += s * v.left;
                right += s * v.right;
                echoIn += s * v.send;
            }
            v.t += 1.0 / kRate;
        }
        // A stereo echo, three sixteenths left and four right, darker with each repeat.
        const float toned = echoTone_.Lowpass(echoIn);
        left += 0.5f * echoLeft_.Process(toned, static_cast<size_t>(3.0 * stepSeconds_ * kRate), 0.35f);
        right += 0.5f * echoRight_.Process(toned, static_cast<size_t>(4.0 * stepSeconds_ * kRate), 0.35f);
        if (style_.lofi) {
            const float hiss = 0.006f * noise_.Pink();
            float crackle = 0.0f;
            if (noise_.Uniform() < 0.0004f) crackle = noise_.Range(-0.5f, 0.5f);
            crackle = 0.3f * crackleFilter_.Process(crackle);
            left += hiss + crackle;
            right += hiss + crackle;
        }
        left = synth::SoftClip(style_.masterGain * masterLeft_.Process(left));
        right = synth::SoftClip(style_.masterGain * masterRight_.Process(right));
    }

    Style style_;
    Noise noise_;
    double stepSeconds_ = 0.125;
    long long frame_ = 0;
    long long step_ = 0;
    long long nextStepFrame_ = 0;
    std::array<Voice, kMaxVoices> voices_{};
    std::vector<Note> notes_;
    synth::Delay echoLeft_, echoRight_;
    synth::OnePole echoTone_;
    Biquad masterLeft_, masterRight_, crackleFilter_;
};

AudioStreamFactory StreamOf(Style style) {
    return [style]() -> AudioStreamReader {
        auto band = std::make_shared<Band>(style);
        return [band](std::span<float> out) { return band->Read(out); };
    };
}

// --- Music1: lo-fi --------------------------------------------------------------------------------

struct Chord {
    float bass;
    std::array<float, 4> voicing;
};

// Dm9, G13, Cmaj9, Am7: rootless voicings around middle C over a bass an octave or two down.
constexpr Chord kLofiChords[4] = {
    {38, {53, 57, 60, 64}}, {43, {53, 59, 64, 69}}, {36, {52, 55, 59, 62}}, {45, {55, 57, 60, 64}}};

struct MelodyNote {
    int bar, step;
    float midi, steps;
};

// Four bars over the progression, played twice; the second time the last bar comes home.
constexpr MelodyNote kLofiMelody[] = {{0, 0, 76, 3}, {0, 3, 74, 3}, {0, 6, 72, 2}, {0, 8, 69, 6},
                                      {1, 2, 71, 2}, {1, 4, 74, 4}, {1, 8, 76, 2}, {1, 10, 74, 4},
                                      {2, 0, 71, 4}, {2, 4, 67, 4}, {2, 8, 72, 6}, {3, 0, 69, 3},
                                      {3, 4, 72, 2}, {3, 6, 76, 6}, {3, 13, 79, 3}};
constexpr MelodyNote kLofiMelodyEnding[] = {{3, 0, 69, 3}, {3, 4, 67, 4}, {3, 8, 64, 8}};

void ArrangeLofi(int bar, int step, Noise& noise, std::vector<Note>& notes) {
    const Chord& chord = kLofiChords[bar % 4];
    // Keys throughout: the chord struck on the one, strummed, and touched again before the four.
    if (step == 0)
        for (size_t i = 0; i < 4; ++i)
            notes.push_back({Instrument::Keys, chord.voicing[i], 11, 0.55f, -0.3f + 0.2f * i, 0.012f * i});
    if (step == 10 && bar >= 1)
        for (size_t i = 1; i < 4; ++i)
            notes.push_back({Instrument::Keys, chord.voicing[i], 5, 0.3f, -0.2f + 0.2f * i, 0.01f * i});
    if (bar >= 2) {
        if (step == 0) notes.push_back({Instrument::Bass, chord.bass, 6, 0.9f});
        if (step == 7) notes.push_back({Instrument::Bass, chord.bass + 12, 2, 0.45f});
        if (step == 10) notes.push_back({Instrument::Bass, chord.bass, 4, 0.7f});
        // Hats from the third bar; soft at first.
        const float hatLevel = bar >= 4 ? 1.0f : 0.55f;
        if (step % 2 == 0)
            notes.push_back({Instrument::HatClosed, 0, 1, hatLevel * (step % 4 == 0 ? 0.45f : 0.3f), 0.35f});
        else if (noise.Uniform() < 0.25f)
            notes.push_back({Instrument::HatClosed, 0, 1, hatLevel * 0.14f, 0.35f});
    }
    if (bar >= 4) {
        if (step == 0 || step == 10) notes.push_back({Instrument::Kick, 0, 1, 0.9f});
        if (step == 7) notes.push_back({Instrument::Kick, 0, 1, 0.55f});
        if (step == 4 || step == 12) notes.push_back({Instrument::Snare, 0, 1, 0.75f, -0.1f});
        if (step == 15 && noise.Uniform() < 0.3f) notes.push_back({Instrument::Snare, 0, 1, 0.18f, -0.1f});
        if (step == 14 && bar % 2 == 1) notes.push_back({Instrument::HatOpen, 0, 1, 0.28f, 0.35f});
    }
    if (bar >= 8) {
        const int phraseBar = (bar - 8) % 4;
        const bool ending = bar == 15;
        for (const MelodyNote& m : kLofiMelody) {
            if (ending && m.bar == 3) continue;
            if (m.bar == phraseBar && m.step == step)
                notes.push_back({Instrument::Flute, m.midi, m.steps, 0.6f, 0.15f});
        }
        if (ending)
            for (const MelodyNote& m : kLofiMelodyEnding)
                if (m.step == step) notes.push_back({Instrument::Flute, m.midi, m.steps, 0.6f, 0.15f});
    }
}

// --- Music2: skate punk ----------------------------------------------------------------------------

// G, D, Em, C: power-chord roots in the guitar's low register and the bass an octave under.
constexpr float kPunkRoots[4] = {43, 50, 40, 48};

constexpr MelodyNote kPunkHook[] = {{0, 0, 74, 4},  {0, 4, 74, 2}, {0, 6, 71, 2}, {0, 8, 74, 4},
                                    {0, 12, 76, 4}, {1, 0, 78, 6}, {1, 6, 76, 2}, {1, 8, 74, 8},
                                    {2, 0, 71, 4},  {2, 4, 74, 4}, {2, 8, 79, 4}, {2, 12, 78, 4},
                                    {3, 0, 76, 6},  {3, 6, 74, 2}, {3, 8, 72, 4}, {3, 12, 71, 4}};
constexpr MelodyNote kPunkHookEnding[] = {{3, 0, 76, 4}, {3, 4, 74, 4}, {3, 8, 79, 8}};

void ArrangePunk(int bar, int step, Noise& noise, std::vector<Note>& notes) {
    const float root = kPunkRoots[bar % 4];
    const bool intro = bar < 4, verse = bar >= 4 && bar < 8, chorus = bar >= 8;
    // Guitars: let the chords ring in the intro, chug muted eighths in the verse, drive quarters in the
    // chorus.
    if (intro && step == 0) notes.push_back({Instrument::Guitar, root, 15, 0.8f, -0.35f});
    if (intro && step == 0) notes.push_back({Instrument::Guitar, root, 15, 0.6f, 0.35f, 0.008f});
    if (verse && step % 2 == 0)
        notes.push_back({Instrument::MutedGuitar, root, 1.5f, step % 8 == 0 ? 0.9f : 0.7f, -0.3f});
    if (verse && step % 2 == 0) notes.push_back({Instrument::MutedGuitar, root, 1.5f, 0.5f, 0.3f, 0.006f});
    if (chorus && step % 4 == 0) {
        notes.push_back({Instrument::Guitar, root, 3.6f, step == 0 ? 0.85f : 0.7f, -0.4f});
        notes.push_back({Instrument::Guitar, root, 3.6f, 0.6f, 0.4f, 0.007f});
    }
    // Bass: eighths from the verse on, jumping the octave at the end of the chorus bars.
    if (!intro && step % 2 == 0) {
        const float note = root - 12 + (chorus && step == 14 ? 12 : 0);
        notes.push_back({Instrument::PunkBass, note, 1.8f, step % 4 == 0 ? 0.9f : 0.75f});
    }
    // Drums.
    if (intro) {
        if (step % 4 == 0) notes.push_back({Instrument::Kick, 0, 1, 0.8f});
        if (bar >= 2 && step % 2 == 0)
            notes.push_back({Instrument::HatClosed, 0, 1, 0.2f + 0.05f * bar, 0.3f});
        if (bar == 3 && step >= 12) notes.push_back({Instrument::Snare, 0, 1, 0.4f + 0.12f * (step - 12)});
    }
    if (verse) {
        if (step == 0 || step == 8 || step == 10) notes.push_back({Instrument::Kick, 0, 1, 0.9f});
        if (step == 4 || step == 12) notes.push_back({Instrument::Snare, 0, 1, 0.7f});
        if (step % 2 == 0) notes.push_back({Instrument::HatClosed, 0, 1, step % 4 == 0 ? 0.4f : 0.28f, 0.3f});
    }
    if (chorus) {
        const bool fill = bar == 15 && step >= 8;
        if (fill) {
            notes.push_back({Instrument::Snare, 0, 1, 0.4f + 0.07f * (step - 8), -0.1f + 0.03f * (step - 8)});
            if (step == 8) notes.push_back({Instrument::Kick, 0, 1, 0.9f});
        } else {
            if (step % 4 == 0) notes.push_back({Instrument::Kick, 0, 1, 0.9f});
            if (step % 4 == 2) notes.push_back({Instrument::Snare, 0, 1, 0.62f});
            if (step % 2 == 0)
                notes.push_back({Instrument::HatOpen, 0, 1, 0.16f + 0.04f * noise.Uniform(), 0.3f});
        }
        if (step == 0 && (bar == 8 || bar == 12)) notes.push_back({Instrument::Cymbal, 0, 1, 0.8f, -0.3f});
        const int phraseBar = (bar - 8) % 4;
        const bool ending = bar == 15;
        for (const MelodyNote& m : kPunkHook) {
            if (ending && m.bar == 3) continue;
            if (m.bar == phraseBar && m.step == step)
                notes.push_back({Instrument::Lead, m.midi, m.steps - 0.3f, 0.7f, 0.1f});
        }
        if (ending)
            for (const MelodyNote& m : kPunkHookEnding)
                if (m.step == step) notes.push_back({Instrument::Lead, m.midi, m.steps - 0.3f, 0.7f, 0.1f});
    }
    if (bar == 0 && step == 0) notes.push_back({Instrument::Cymbal, 0, 1, 0.7f, 0.3f});
}

} // namespace

AudioStreamFactory LofiTrack() { return StreamOf({80.0f, 0.58f, 0x4C6F4669, true, 0.8f, ArrangeLofi}); }

AudioStreamFactory PunkTrack() { return StreamOf({176.0f, 0.5f, 0x50756E6B, false, 0.8f, ArrangePunk}); }

} // namespace kt::sounds
