// A rider world for the rider's visuals: the game's own content and rider template, with the visuals
// wired as RiderVisualsSnippet.json (beside this file) wires them. When the shipped rider template
// already carries a PlayerVisualsController it is used as it is; otherwise the snippet's components
// and children are added to a copy of it, written once per test process. Also: which root objects a
// call spawned (the effects), and a record of the animator's parameters as each state change left them.
#pragma once

#include "game/skater/RiderTestWorld.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "game/presentation/visuals/PlayerVisualsController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kt::visualstest {

using ridertest::PMC;
using ridertest::State;
using test::ExpectNear;

class VisualsWorld : public ridertest::RiderWorld {
protected:
    static const std::string& RiderTemplate() {
        static const std::string name = [] {
            using Json = nlohmann::ordered_json;
            const std::string content = ridertest::GameContent().contentDir;
            Json rider = Json::parse(std::ifstream(content + "/templates/rider.json"));
            Json& root = rider["objects"][0];
            for (const Json& c : root["components"])
                if (c.value("type", "") == "PlayerVisualsController") return std::string("rider");
            const Json snippet = Json::parse(std::ifstream(
                std::string(KICKTURN_TEST_DATA) + "/../game/presentation/visuals/RiderVisualsSnippet.json"));
            for (const Json& c : snippet["components"])
                root["components"].push_back(c);
            for (const Json& c : snippet["children"])
                root["children"].push_back(c);
            const std::string file =
                testing::TempDir() + "/kickturn-visual-rider-" + std::to_string(::getpid()) + ".json";
            std::ofstream(file) << rider.dump(2);
            return file;
        }();
        return name;
    }

    PMC* SpawnRider(glm::vec3 position, glm::quat rotation = ridertest::kIdentityRotation) {
        GameObject* object = Instantiate(TemplateRef{RiderTemplate()}, position, rotation);
        EXPECT_NE(object, nullptr);
        PMC* rider = object ? object->GetComponent<PMC>() : nullptr;
        EXPECT_NE(rider, nullptr);
        if (!rider) return nullptr;
        events.Attach(*rider);
        visuals = object->GetComponent<PlayerVisualsController>();
        EXPECT_NE(visuals, nullptr);
        anim = object->GetComponent<Animator>();
        EXPECT_NE(anim, nullptr);
        return rider;
    }
    // A rider past its first frame (its visuals bound), put straight into `state` and held there by
    // `frozen` (the steps that would move it or read the ground do not run), with the events of
    // getting there cleared.
    PMC* FrozenRiderIn(State state, glm::vec3 position, glm::quat rotation = ridertest::kIdentityRotation) {
        PMC* rider = SpawnRider(position, rotation);
        if (!rider) return nullptr;
        Step();
        rider->frozen = true;
        if (state != State::PreDrop) rider->SetState(state, "");
        events.Clear();
        return rider;
    }

    // The root objects now alive that `call` spawned, by name, sorted.
    static std::vector<std::string> SpawnedBy(const std::function<void()>& call) {
        std::set<std::pair<uint32_t, uint32_t>> before;
        for (GameObject* o : Engine::Current().world().RootObjects())
            before.insert({o->id().index, o->id().generation});
        call();
        std::vector<std::string> names;
        for (GameObject* o : Engine::Current().world().RootObjects())
            if (!before.count({o->id().index, o->id().generation}) && !o->isDestroyPending())
                names.push_back(o->name());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The live root objects named `name`, in the world's order.
    static std::vector<GameObject*> Roots(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* o : Engine::Current().world().RootObjects())
            if (o->name() == name && !o->isDestroyPending()) out.push_back(o);
        return out;
    }

    // The state parameters as the visuals left them, recorded by a listener subscribed after them.
    struct StateParameters {
        int previous;
        int current;
        bool modified;
        bool operator==(const StateParameters&) const = default;
    };
    void RecordStateParameters(PMC& rider) {
        std::vector<StateParameters>* out = &recorded;
        Animator* a = anim;
        rider.OnStateChange.AddListener([out, a](State, State) {
            out->push_back({a->GetInteger("Previous Player State"), a->GetInteger("Player State"),
                            a->IsTriggerSet("Player State Modified")});
        });
    }

    PlayerVisualsController* visuals = nullptr;
    Animator* anim = nullptr;
    std::vector<StateParameters> recorded;
};

} // namespace kt::visualstest
