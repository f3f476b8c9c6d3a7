/*
 * Checks how transforms turn local position, rotation and scale into a world pose and back, and
 * what a change of parent does to that pose. The fixture makes two unlinked transforms for each
 * test, which poses and links them as it needs.
 */
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

using test::ExpectNear;

class Transforms : public ::testing::Test {
protected:
    Engine engine{test::Options()};
    Transform& parent = GameObject::Create("parent")->transform();
    Transform& child = GameObject::Create("child")->transform();
};

TEST_F(Transforms, AxesFollowTheRotationInALeftHandedFrame) {
    parent.SetRotation(Euler(0, 90, 0));
    ExpectNear(parent.forward(), {1, 0, 0});
    ExpectNear(parent.right(), {0, 0, -1});
    ExpectNear(parent.up(), {0, 1, 0});
}

TEST_F(Transforms, ChildComposesItsParentsPose) {
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetParent(&parent, false);
    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0)
    // and moves to (12, 0, 0). Directions skip the scale and stay of length 1.
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});

    child.SetPosition({10, 4, 0}); // a world position lands in local terms
    ExpectNear(child.localPosition(), {0, 2, 0});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseUnlessAskedNot) {
    parent.SetPosition({5, 0, 0});
    child.SetPosition({1, 1, 1});
    child.SetParent(&parent);
    ExpectNear(child.position(), {1, 1, 1});
    // World minus the parent's position: 1 - 5 = -4. Unparenting with false then keeps these local
    // numbers as the world position.
    ExpectNear(child.localPosition(), {-4, 1, 1});
    child.SetParent(nullptr, false);
    ExpectNear(child.position(), {-4, 1, 1});
}

TEST_F(Transforms, RefusesACycleAndFindsByPath) {
    child.SetParent(&parent);
    parent.SetParent(&child); // would make a loop: ignored
    EXPECT_EQ(parent.parent(), nullptr);
    Transform& grandchild = GameObject::Create("grandchild")->transform();
    grandchild.SetParent(&child);
    // The path starts at the children, without the parent's own name.
    EXPECT_EQ(parent.Find("child/grandchild"), &grandchild);
    EXPECT_EQ(parent.Find("child/nobody"), nullptr);
    EXPECT_TRUE(grandchild.IsChildOf(parent));
}

} // namespace
} // namespace kt
