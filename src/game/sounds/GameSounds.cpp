/*
 * Maps sound names to the functions that synthesise them, and fills the clip library from that
 * mapping. Short clips go through one constant table, which serves both single lookups by name and
 * bulk registration; music goes through a separate name-to-stream lookup. Registration adds the
 * table's clips first, then the music streams, and stops at the first failure.
 */
#include "game/sounds/GameSounds.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ReadAheadStream.h"
#include "game/sounds/GameSoundsParts.h"

#include <future>
#include <string>

namespace kt {

namespace {

struct Recipe {
    std::string_view name;
    std::vector<float> (*make)();
    bool loop;
};

// The table holds plain function pointers without arguments, so each reward level needs its own
// wrapper.
std::vector<float> Reward1() { return sounds::SynthesiseReward(1); }
std::vector<float> Reward2() { return sounds::SynthesiseReward(2); }
std::vector<float> Reward3() { return sounds::SynthesiseReward(3); }
std::vector<float> Reward4() { return sounds::SynthesiseReward(4); }
std::vector<float> Reward5() { return sounds::SynthesiseReward(5); }

// Registration follows this order, while lookups take the first entry whose name matches, so names
// must stay unique.
constexpr Recipe kRecipes[] = {
    {sounds::kRolling, sounds::SynthesiseRolling, true},
    {sounds::kWheelSpin, sounds::SynthesiseWheelSpin, true},
    {sounds::kGrind, sounds::SynthesiseGrind, true},
    {sounds::kLand, sounds::SynthesiseLand, false},
    {sounds::kTakeOff, sounds::SynthesiseTakeOff, false},
    {sounds::kCrash, sounds::SynthesiseCrash, false},
    {sounds::kReward[0], Reward1, false},
    {sounds::kReward[1], Reward2, false},
    {sounds::kReward[2], Reward3, false},
    {sounds::kReward[3], Reward4, false},
    {sounds::kReward[4], Reward5, false},
    {sounds::kMenuMove, sounds::SynthesiseMenuMove, false},
    {sounds::kMenuConfirm, sounds::SynthesiseMenuConfirm, false},
    {sounds::kMenuBack, sounds::SynthesiseMenuBack, false},
    {sounds::kTutorialNotice, sounds::SynthesiseTutorialNotice, false},
    {sounds::kTutorialConfirm, sounds::SynthesiseTutorialConfirm, false},
};

const Recipe* RecipeOf(std::string_view name) {
    for (const Recipe& recipe : kRecipes)
        if (recipe.name == name) return &recipe;
    return nullptr;
}

} // namespace

// Music names are not in the table, so they give an empty vector here, just like unknown names.
std::vector<float> SynthesiseGameSound(std::string_view name) {
    const Recipe* recipe = RecipeOf(name);
    return recipe ? recipe->make() : std::vector<float>();
}

// False means either a one-shot or a name the table lacks.
bool IsGameSoundLoop(std::string_view name) {
    const Recipe* recipe = RecipeOf(name);
    return recipe && recipe->loop;
}

// A name added to kMusic needs a branch here, or its registration below captures an empty factory.
AudioStreamFactory GameMusic(std::string_view name) {
    if (name == sounds::kMusic[0]) return sounds::LofiTrack();
    if (name == sounds::kMusic[1]) return sounds::PunkTrack();
    return {};
}

Status RegisterGameSounds(AudioClipLibrary& clips) {
    // Each recipe is a pure function of its own seed, so they are made side by side and the clips come
    // out the same as one after the other; they are added in table order on this thread.
    std::vector<std::future<std::vector<float>>> made;
    made.reserve(std::size(kRecipes));
    // With both launch flags the library may defer a recipe, which then runs on this thread inside
    // get().
    for (const Recipe& recipe : kRecipes)
        made.push_back(std::async(std::launch::async | std::launch::deferred, recipe.make));
    // made[i] belongs to kRecipes[i]. On an early return, clips already added are not removed, and
    // destroying the futures waits for recipes still running.
    for (size_t i = 0; i < made.size(); ++i)
        if (Status added = clips.AddPcm(std::string(kRecipes[i].name), 1, sounds::kSampleRate, made[i].get());
            !added)
            return added;
    for (std::string_view music : sounds::kMusic)
        // Synthesised on a worker thread a few chunks ahead, so no frame pays for the next chunk.
        if (Status added =
                clips.AddStreamed(std::string(music), 2, sounds::kSampleRate,
                                  [open = GameMusic(music)] { return ReadAheadStream(open(), 2); });
            !added)
            return added;
    return Success();
}

Status RegisterGameSounds(AudioSystem& audio) { return RegisterGameSounds(audio.clips()); }

} // namespace kt
