#include "game/skater/RiderBinding.h"

#include "RiderTestWorld.h"

namespace kt::ridertest {
namespace {

class RiderBindingTest : public RiderWorld {};

// A rider disabled and enabled again is announced a second time; only the first offer binds. A second
// rider binds and becomes the current one.
TEST_F(RiderBindingTest, BindsEachRiderOnceAndFollowsTheNewest) {
    NewWorld();
    RiderBinding binding;
    int announced = 0;
    // Owned by an object of this world, so the static event drops the listener with the world.
    PMC::OnNewController().AddListener(GameObject::Create("Listener"), [&](PMC*) { ++announced; });
    PMC* first = Spawn({0, 0, 0});
    EXPECT_TRUE(binding.Accept(first));
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(binding.Accept(PMC::LatestInstance.Get()));
    PMC* second = Spawn({5, 0, 0});
    EXPECT_TRUE(binding.Accept(second));
    EXPECT_EQ(binding.rider(), second);
    EXPECT_FALSE(binding.Accept(nullptr));
}

} // namespace
} // namespace kt::ridertest
