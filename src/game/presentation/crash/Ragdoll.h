// The rider's ragdoll, described in data and built on the rider's own bones when it wakes.
//
// Each entry of `bones` names a bone by its path below this object ("Model/Hips/Spine") and gives it a
// body: a Rigidbody of `mass`, one collider (capsule, box or sphere, in the bone's space) and, unless
// it is the root of the ragdoll, a joint to the body of its `parent` bone, anchored at the bone's
// origin (character joints for hips, spine, shoulders and head; hinges for elbows and knees). Every
// bone object moves to the `layer` layer ("Ragdoll"), which the park's trigger volumes ignore, so that
// only the rider's one capsule on the "Rider" layer sets them off.
//
// The bodies are made kinematic with discrete collision detection, following the animated bones, and
// are appended in the order of `bones` to the `CrashHandler` that releases them on a crash (the one on
// this object when `crashHandler` is empty). Joints are made at the first physics step, from the pose
// the bones are in then. A bone path that names no object, a bone given twice or a parent that is no
// bone of the list is logged and skipped: the rest of the ragdoll is still built.
//
// `board` gives the skateboard a body of its own, with no joint. A new child "Body" of the board's
// object, at the board's middle (`center`, the body's centre of mass), takes over the board's parts
// and gets the collider, switched off until the crash, and the layer `boardLayer` ("Board", which
// meets the park but neither the ragdoll, whose weight would press the board through a ramp, nor the
// rider's capsule nor the trigger volumes). The animation goes on moving the board's object, and the
// body follows it, kinematic, under the rider's feet. The body goes to the handler's `board`, which
// releases it on a crash; the board's parts then tumble with it about its middle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace kt {

class CrashHandler;
class Rigidbody;

class Ragdoll : public Component {
public:
    enum class Shape : int32_t { Capsule = 0, Box = 1, Sphere = 2 };
    enum class JointType : int32_t { Character = 0, Hinge = 1 };

    struct Bone {
        std::string bone;   // path below the Ragdoll's object
        std::string parent; // the bone (path as in `bone`) this one hangs from; empty: none
        float mass = 1.0f;  // kg, > 0
        Shape shape = Shape::Capsule;
        glm::vec3 center{0.0f}; // m, the collider's centre in the bone's space
        glm::vec3 size{0.2f};   // m, box edge lengths
        float radius = 0.08f;   // m, capsule and sphere
        float height = 0.4f;    // m, capsule end to end
        int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
        JointType joint = JointType::Character;
        glm::vec3 axis{0.0f, 1.0f, 0.0f};      // twist axis (character) or hinge axis, bone's space
        glm::vec3 swingAxis{1.0f, 0.0f, 0.0f}; // character joints
        // degrees: twist range of a character joint; for a hinge, the turn about `axis` (right hand)
        // from the pose the joint was made in
        float lowLimit = -20.0f;
        float highLimit = 20.0f;   // degrees
        float swing1Limit = 30.0f; // degrees, about swingAxis (character)
        float swing2Limit = 30.0f; // degrees, about the axis square to both (character)
    };

    std::vector<Bone> bones;
    // The skateboard: `bone` is its object's path ("Model/Board"), empty for none; `center` is its
    // middle in that object's space, where its body goes; `parent` and the joint fields are not read.
    Bone board;
    static constexpr const char* kBoardBodyName = "Body";
    std::string layer = "Ragdoll";    // the layer the bone objects move to
    std::string boardLayer = "Board"; // the layer of the board's body
    Ref<CrashHandler> crashHandler;   // empty: the CrashHandler on this object

    // The bodies built, in the order of `bones` (bones skipped for bad data have none).
    const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
    // The board's body; empty until built, or when there is no board.
    const Ref<Rigidbody>& boardBody() const { return boardBody_; }

    // Builds the bones of `bones` (and the `board`) that have no body yet. Awake does this; code that
    // adds a Ragdoll (which wakes at once) sets `bones` and then calls Build.
    void Build();
    // Forgets the bodies built so far, takes them out of the handler and builds again on the bones the
    // paths name now: for a rider whose body has been replaced by another with the same skeleton.
    void Rebuild();

    void Awake() override { Build(); }

private:
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<std::string> builtPaths_; // in the order of bodies_
    Ref<Rigidbody> boardBody_;

    // A kinematic body with the collider of `b` on the object at `b.bone`; nullptr (logged) when there
    // is no such object or it has a body already.
    Rigidbody* MakeBody(const Bone& b, int layerIndex);
    // The board's body object under the `board` bone, as the header says; nullptr (logged) when there
    // is no such bone or it has a body already.
    Rigidbody* MakeBoardBody();
};

} // namespace kt
