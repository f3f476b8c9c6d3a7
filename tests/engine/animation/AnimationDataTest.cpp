// Clip and controller files: sampling between keys, and the errors malformed files give.
#include "engine/animation/AnimationLibrary.h"
#include "engine/math/Math.h"

#include "TestMath.h"
#include "engine/animation/AnimationTestContent.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

using test::AnimationContent;

// Adds nothing to the fixture; it gives these tests their own suite name.
class AnimationData : public AnimationContent {};

// Both clips are sampled at set times and compared with worked-out angles and heights. The middle
// rotation key is [x, y, z, w] with sin 45 and cos 45, which is 90 degrees about x, the same as
// the Euler key after it. The angle must therefore hold at 90 from 1 s to 2 s, which shows that
// the two notations agree.
TEST_F(AnimationData, ClipSamplesBetweenKeys) {
    // Rotation about x 0 -> 90 -> 90 degrees (the middle key a quaternion), position up 1 m over the first
    // second; a linear clip and the same keys eased.
    const std::string bones = R"("bones": {"Model/Bone": {
        "rotation": [[0, [0, 0, 0]], [1, [0.70710678, 0, 0, 0.70710678]], [2, [90, 0, 0]]],
        "position": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}})";
    // Names no interpolation, so the linear cases below also fix what a clip does by default. The
    // shared bones string leaves the outer object open, and the added brace closes it.
    Write("animation/clips/Linear.json", R"({"length": 2, "loop": true, )" + bones + "}");
    // Leaves out "loop", so the case at 3 s relies on a clip not looping unless told to.
    Write("animation/clips/Eased.json", R"({"length": 2, "interpolation": "smooth", )" + bones + "}");
    StartEngine();
    auto linear = LoadAnimationClip("Linear");
    auto eased = LoadAnimationClip("Eased");
    ASSERT_TRUE(linear) << linear.error().message;
    ASSERT_TRUE(eased) << eased.error().message;
    EXPECT_EQ(linear.value().get(), LoadAnimationClip("Linear").value().get()); // loaded once

    struct Case {
        const char* clip;
        // Play time, which may run past the clip's length of 2 s; ClipTime brings it back into the
        // clip.
        float seconds;
        float degrees;
        // Height along y. The position has no key after 1 s, so later times keep its last value of
        // 1, as the linear case at 1.5 s expects.
        float height;
    };
    // 0.0625 * 2.5 = 0.15625, so the eased clip is at about 14.06 degrees where the linear one is
    // at 22.5. At half way the same formula gives 0.25 * 2 = 0.5, equal to linear, so only the
    // quarter point tells the two apart.
    const float smoothQuarter = 0.25f * 0.25f * (3.0f - 2.0f * 0.25f); // Hermite with flat tangents
    for (const Case& c :
         {Case{"Linear", 0.0f, 0.0f, 0.0f}, Case{"Linear", 0.25f, 22.5f, 0.25f},
          Case{"Linear", 0.5f, 45.0f, 0.5f}, Case{"Linear", 1.5f, 90.0f, 1.0f},
          Case{"Linear", 2.25f, 22.5f, 0.25f}, // looping: wraps to 0.25
          Case{"Eased", 0.25f, 90.0f * smoothQuarter, smoothQuarter}, Case{"Eased", 0.5f, 45.0f, 0.5f},
          Case{"Eased", 3.0f, 90.0f, 1.0f}}) { // not looping: held at the end
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.seconds));
        // The name is made a std::string because == on two char pointers would compare addresses,
        // not text.
        const AnimationClip& clip = *(std::string(c.clip) == "Linear" ? linear : eased).value();
        // The clips animate a single bone, so its rotation and position are both in track 0.
        const AnimationClip::Track& track = clip.tracks.at(0);
        // Has to come before sampling: with looping, 2.25 s becomes 0.25 s, and without it 3 s is
        // held at the end, where the last rotation key gives 90 degrees.
        const float t = clip.ClipTime(c.seconds, clip.loop);
        EXPECT_NEAR(AngleX(clip.SampleRotation(track, t)), c.degrees, 1e-3f);
        test::ExpectNear(clip.SamplePosition(track, t), {0.0f, c.height, 0.0f}, 1e-5f);
    }
}

// Every case writes its text over the same Bad.json of its kind, loads it and compares the whole
// message. A reworded error or a new key in an "expected ..." list must therefore be changed here
// too.
TEST_F(AnimationData, MalformedFilesNameTheFileLineAndEntry) {
    struct Case {
        // Picks both the folder that is written to and the loader that is called.
        const char* kind; // "clip" or "controller"
        const char* text;
        // Starts at the path inside the animation folder; the part before it is added when
        // comparing, as it depends on the test's own folder.
        const char* message;
    };
    // Entries count from 0, so key 1 is the second key, whose 0.2 comes after 0.5. A transition is
    // named with its ends, as in (A -> B), when both are given; the one without "to" has only its
    // number. The value 1e39 is a valid double but lies above the largest float, about 3.4e38, so
    // it is refused instead of becoming infinity.
    const Case cases[] = {
        {"clip", "{\"loop\": true,\n \"bones\": {}}", "clips/Bad.json:1: clip: missing key 'length'"},
        {"controller",
         "{\"layers\": [{\"name\": \"Base\", \"states\": [{\"name\": \"A\"}], \"transitions\": [\n{\"from\": "
         "\"A\"}]}]}",
         "controllers/Bad.json:2: layer 'Base' transition 0: missing key 'to'"},
        {"clip",
         "{\"length\": 1, \"bones\": {\n \"Model/Hips\": {\"rotation\": [[0.5, [0, 0, 0]],\n [0.2, [0, 0, "
         "0]]]}}}",
         "clips/Bad.json:3: bone 'Model/Hips' rotation key 1: time 0.2 is not after the previous key's "
         "0.5"},
        {"clip", "{\"length\": 1, \"bones\": {\n \"Model/Hips\": {\"rotation\": [[0, [0, 0]]]}}}",
         "clips/Bad.json:2: bone 'Model/Hips' rotation key 0: expected Euler degrees [x, y, z] or a "
         "quaternion [x, y, z, w], got a list"},
        {"clip", "{\"length\": 1, \"bones\": {\n \"\": {\"position\": [0, 1, 0]}}}",
         "clips/Bad.json:2: bone '': a bone path names a descendant of the animated object, as "
         "\"Model/Hips\""},
        {"clip", "{\"length\": 1, \"bones\": {\n \"Model\": {\"scale\": [1, 1, 1]}}}",
         "clips/Bad.json:2: bone 'Model': unknown key 'scale' (expected rotation, position)"},
        {"controller",
         "{\"parameters\": [{\"name\": \"Go\", \"type\": \"Bool\"}],\n \"layers\": [{\"name\": \"Base\", "
         "\"states\": [{\"name\": \"A\"}, {\"name\": \"B\"}],\n \"transitions\": [{\"from\": \"A\", "
         "\"to\": \"B\",\n \"conditions\": [{\"parameter\": \"Jump\"}]}]}]}",
         "controllers/Bad.json:4: layer 'Base' transition 0 (A -> B) condition 0: no parameter 'Jump'"},
        {"controller",
         "{\"parameters\": [{\"name\": \"Go\", \"type\": \"Bool\"}],\n \"layers\": [{\"name\": \"Base\", "
         "\"states\": [{\"name\": \"A\"}],\n \"transitions\": [{\"from\": \"Any State\", \"to\": \"A\", "
         "\"conditions\": [\n{\"parameter\": \"Go\", \"mode\": \"Greater\", \"value\": 1}]}]}]}",
         "controllers/Bad.json:4: layer 'Base' transition 0 (Any State -> A) condition 0: mode 'Greater' "
         "does not apply to 'Go', a bool"},
        {"controller",
         "{\"layers\": [{\"name\": \"Base\", \"states\": [{\"name\": \"A\"}],\n \"transitions\": "
         "[{\"from\": \"A\", \"to\": \"Ride\", \"exitTime\": 1}]}]}",
         "controllers/Bad.json:2: layer 'Base' transition 0 (A -> Ride): no state 'Ride'"},
        {"controller",
         "{\"parameters\": [{\"name\": \"Level\", \"type\": \"Int\"}],\n \"layers\": [{\"name\": \"Base\", "
         "\"states\": [\n{\"name\": \"A\", \"blend\": {\"parameter\": \"Level\", \"motions\": []}}]}]}",
         "controllers/Bad.json:3: layer 'Base' state 'A' blend: parameter 'Level' is an int, a blend "
         "needs a float"},
        {"controller",
         "{\"layers\": [{\"name\": \"Base\", \"states\": [{\"name\": \"A\"}, {\"name\": \"B\"}],\n "
         "\"transitions\": [{\"from\": \"Any State\", \"to\": \"B\"}]}]}",
         "controllers/Bad.json:2: layer 'Base' transition 0 (Any State -> B): needs conditions or an "
         "exit time (it would fire at once, every frame)"},
        {"controller", "{\"layers\": [{\"name\": \"Base\", \"weight\": 2, \"states\": [{\"name\": \"A\"}]}]}",
         "controllers/Bad.json:1: layer 'Base': the weight must lie in 0..1"},
        // Each value's type and size, in the words of every other loader.
        {"clip", "{\"length\":\n \"long\", \"bones\": {}}",
         "clips/Bad.json:2: clip: expected a number, got a string"},
        {"clip", "{\"length\":\n 1e39, \"bones\": {}}",
         "clips/Bad.json:2: clip: 1e+39 is too large for a float"},
        {"clip", "{\"length\": 1, \"loop\":\n \"yes\", \"bones\": {}}",
         "clips/Bad.json:2: clip: expected a bool, got a string"},
        {"clip", "{\"length\": 1,\n \"speed\": 2, \"bones\": {}}",
         "clips/Bad.json:2: clip: unknown key 'speed' (expected length, loop, interpolation, bones)"},
        {"clip", "{\"length\": 1,\n \"bones\": {]}",
         "clips/Bad.json:2: syntax error while parsing object key - "
         "unexpected ']'; expected string literal"},
        {"controller",
         "{\"parameters\": [{\"name\": \"Level\", \"type\": \"Int\",\n \"default\": 2.5}], \"layers\": []}",
         "controllers/Bad.json:2: parameter 'Level': expected a whole number, got 2.5"},
    };
    // Started once for all cases, before their files exist, so the loaders have to read each file
    // when it is asked for.
    StartEngine();
    // Messages name the file as the content folder's name and the path inside it.
    const std::string folder = dir.filename().string() + "/animation/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Anything other than "clip" is handled as a controller.
        const bool clip = std::string(c.kind) == "clip";
        // Replaces the text of the previous case of the same kind; clips and controllers have
        // separate folders, so the shared name does not clash.
        Write(std::string("animation/") + (clip ? "clips" : "controllers") + "/Bad.json", c.text);
        // A file that failed is read again on the next request, so each case sees its own text.
        const std::string message =
            clip ? LoadAnimationClip("Bad").error().message : LoadAnimatorController("Bad").error().message;
        // A mismatch is recorded and the loop goes on, so one run shows every message that
        // differs.
        EXPECT_EQ(message, folder + c.message);
    }
}

} // namespace
} // namespace kt
