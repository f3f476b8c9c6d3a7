// Objects moved in fixed steps are drawn between their last two step poses; the simulation's
// transforms stay where the steps put them. Checked on the frames the renderer builds (null back end).
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/FixedStepInterpolation.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace kt::test {
namespace {

// Moves and turns its object each fixed step; can jump once, or be moved outside the steps.
class Stepper : public Component {
public:
    glm::vec3 step{1, 0, 0};
    float degrees = 10.0f;
    glm::vec3 jump{0.0f};  // added once, at the next step
    glm::vec3 nudge{0.0f}; // added once, in the next Update
    void FixedUpdate() override {
        transform().SetPosition(transform().position() + step + jump);
        transform().SetRotation(AngleAxis(degrees, kUp) * transform().rotation());
        jump = glm::vec3(0.0f);
    }
    void Update() override {
        transform().SetPosition(transform().position() + nudge);
        nudge = glm::vec3(0.0f);
    }
};

MeshRenderer* AddRenderer(GameObject* object) {
    auto* renderer = object->AddComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder::Box(*mesh, {1, 1, 1}, Color::White);
    mesh->MarkChanged();
    renderer->mesh = mesh;
    renderer->material = std::make_shared<Material>();
    return renderer;
}

glm::vec3 Translation(const glm::mat4& m) { return glm::vec3(m[3]); }

TEST(FixedStepInterpolation, DrawsBetweenTheLastTwoStepPoses) {
    struct Case {
        const char* name;
        glm::vec3 jump, nudge;
        float alpha;         // of the frame under test
        glm::vec3 drawnRoot; // expected, with the root at x = 3 after three steps of 1 m
        float drawnDegrees;  // the root's drawn yaw (30 after three steps)
    };
    const Case cases[] = {
        {"half a step", {0, 0, 0}, {0, 0, 0}, 0.5f, {2.5f, 0, 0}, 25.0f},
        {"a quarter", {0, 0, 0}, {0, 0, 0}, 0.25f, {2.25f, 0, 0}, 22.5f},
        {"a jump beyond teleportDistance shows where it lands",
         {10, 0, 0},
         {0, 0, 0},
         0.5f,
         {13, 0, 0},
         30.0f},
        {"a move outside the steps shows where it stands", {0, 0, 0}, {0, 0, 4}, 0.5f, {3, 0, 4}, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(Options());
        Renderer& renderer = engine.Service<Renderer>();
        GameObject* root = GameObject::Create("Rider");
        auto* stepper = root->AddComponent<Stepper>();
        root->AddComponent<FixedStepInterpolation>();
        AddRenderer(root);
        GameObject* part = GameObject::Create("Board");
        part->transform().SetParent(&root->transform());
        part->transform().SetLocalPosition({0, 0, 1});
        AddRenderer(part);
        GameObject* eye = GameObject::Create("Eye");
        eye->transform().SetParent(&root->transform());
        eye->transform().SetLocalPosition({0, 2, -3});
        eye->AddComponent<Camera>();

        engine.RunFrames(2, 0.02); // two steps: at x = 1 and 2
        stepper->jump = c.jump;
        stepper->nudge = c.nudge;
        engine.Frame(0.02);           // the third step
        engine.Frame(c.alpha * 0.02); // no step: a part of one left over

        const RenderFrame& frame = renderer.lastFrame();
        ASSERT_EQ(frame.items.size(), 2u);
        const glm::quat drawnRotation = AngleAxis(c.drawnDegrees, kUp);
        ExpectNear(Translation(frame.items[0].model), c.drawnRoot, 1e-4f);
        ExpectNear(glm::vec3(frame.items[0].model * glm::vec4(0, 0, 1, 0)), drawnRotation * kForward, 1e-4f);
        // The child keeps its local pose under the drawn root; so does the camera.
        ExpectNear(Translation(frame.items[1].model), c.drawnRoot + drawnRotation * glm::vec3(0, 0, 1),
                   1e-4f);
        ASSERT_EQ(frame.cameras.size(), 1u);
        ExpectNear(frame.cameras[0].position, c.drawnRoot + drawnRotation * glm::vec3(0, 2, -3), 1e-4f);
        // The simulation's pose is untouched.
        ExpectNear(root->transform().position(), glm::vec3(3, 0, 0) + c.jump + c.nudge, 1e-5f);
    }
}

// Many interpolated roots in one frame: each mesh takes the change of its own nearest interpolated
// ancestor, not another root's (the lookup is by address, whatever the order the roots registered).
TEST(FixedStepInterpolation, EachMeshFollowsItsNearestInterpolatedAncestor) {
    Engine engine(Options());
    Renderer& renderer = engine.Service<Renderer>();
    struct Rider {
        GameObject* root;
        GameObject* board;
        float speed;
    };
    std::vector<Rider> riders;
    for (int i = 0; i < 6; ++i) {
        GameObject* root = GameObject::Create("Rider");
        root->transform().SetPosition({0, 0, 10.0f * static_cast<float>(i)});
        auto* stepper = root->AddComponent<Stepper>();
        stepper->step = {0.5f * static_cast<float>(i + 1), 0, 0};
        stepper->degrees = 0.0f;
        root->AddComponent<FixedStepInterpolation>();
        GameObject* board = GameObject::Create("Board");
        board->transform().SetParent(&root->transform());
        board->transform().SetLocalPosition({0, 1, 0});
        AddRenderer(board);
        riders.push_back({root, board, stepper->step.x});
    }
    // A part with an interpolation of its own, under the last rider: its own change wins.
    GameObject* flag = GameObject::Create("Flag");
    flag->transform().SetParent(&riders.back().root->transform());
    auto* flagStepper = flag->AddComponent<Stepper>();
    flagStepper->step = {0, 1, 0};
    flagStepper->degrees = 0.0f;
    flag->AddComponent<FixedStepInterpolation>();
    AddRenderer(flag);

    engine.RunFrames(3, 0.02);
    engine.Frame(0.01); // half a step left over
    const RenderFrame& frame = renderer.lastFrame();
    ASSERT_EQ(frame.items.size(), riders.size() + 1);
    for (size_t i = 0; i < riders.size(); ++i) {
        SCOPED_TRACE(i);
        // Three steps taken, drawn half a step behind the last.
        const glm::vec3 expected =
            riders[i].root->transform().position() - glm::vec3(0.5f * riders[i].speed, 0, 0);
        ExpectNear(Translation(frame.items[i].model), expected + glm::vec3(0, 1, 0), 1e-4f);
    }
    // The flag: its rider's change and then its own half step back (it climbs 1 m a step).
    const glm::vec3 flagDrawn = flag->transform().position() - glm::vec3(0.5f * riders.back().speed, 0.5f, 0);
    ExpectNear(Translation(frame.items.back().model), flagDrawn, 1e-4f);
}

TEST(FixedStepInterpolation, ObjectsWithoutItAreDrawnWhereTheyStand) {
    Engine engine(Options());
    Renderer& renderer = engine.Service<Renderer>();
    GameObject* object = GameObject::Create("Crate");
    object->AddComponent<Stepper>();
    AddRenderer(object);
    engine.RunFrames(3, 0.02);
    engine.Frame(0.01);
    ExpectNear(Translation(renderer.lastFrame().items.at(0).model), {3, 0, 0}, 1e-5f);
}

} // namespace
} // namespace kt::test
