// A rider world for the crash parts: the game's own content and its rider template stripped of the crash
// parts it ships with, which are built here in code instead, small: a bone hierarchy under the rider
// with a Ragdoll and a CrashHandler, and the rider's one kinematic capsule on the "Rider" layer. Also trigger
// volumes on the "Trigger" layer, a respawner, and a count of the riders announced through OnNewController.
#pragma once

#include "game/skater/RiderTestWorld.h"

#include "ScratchFile.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/presentation/crash/CrashHandler.h"
#include "game/presentation/crash/Ragdoll.h"
#include "game/presentation/crash/Reloader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kt::crashtest {

using ridertest::kDt;
using ridertest::PMC;
using ridertest::State;
using test::ExpectNear;

class CrashWorld : public ridertest::RiderWorld {
protected:
    // Starts over and counts the riders announced from now on.
    void NewCrashWorld() {
        NewWorld();
        announced = 0;
        PMC::OnNewController().AddListener(GameObject::Create("Announcements"),
                                           [this](PMC*) { ++announced; });
    }

    // The game's rider template without the crash parts it ships with (its bones, ragdoll, crash
    // handler and sensor): these tests build small ones of their own around each case. Written once
    // per test process.
    static const std::string& BareRiderTemplate() {
        static const test::ScratchFile file("kickturn-bare-rider", [] {
            using Json = nlohmann::ordered_json;
            Json rider =
                Json::parse(std::ifstream(ridertest::GameContent().contentDir + "/templates/rider.json"));
            Json& root = rider["objects"][0];
            Json components = Json::array(), children = Json::array();
            for (Json& c : root["components"]) {
                const std::string type = c.value("type", "");
                if (type == "CrashHandler" || type == "Ragdoll") continue;
                if (type == "Animator") c.erase("fields"); // no controller: there are no bones to pose
                components.push_back(c);
            }
            for (const Json& c : root["children"])
                if (c.value("name", "") != "Model" && c.value("name", "") != "Sensor") children.push_back(c);
            root["components"] = components;
            root["children"] = children;
            return rider.dump(2);
        }());
        return file.path();
    }

    PMC* Spawn(glm::vec3 position, glm::quat rotation = ridertest::kIdentityRotation) {
        GameObject* object = Instantiate(TemplateRef{BareRiderTemplate()}, position, rotation);
        EXPECT_NE(object, nullptr);
        PMC* rider = object ? object->GetComponent<PMC>() : nullptr;
        EXPECT_NE(rider, nullptr);
        if (rider) events.Attach(*rider);
        return rider;
    }

    static GameObject* Child(GameObject& parent, const std::string& name, glm::vec3 position) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetParent(&parent.transform(), false);
        object->transform().SetLocalPosition(position);
        return object;
    }

    static Ragdoll::Bone Capsule(std::string bone, std::string parent, float radius, float height,
                                 Ragdoll::JointType joint = Ragdoll::JointType::Character) {
        Ragdoll::Bone b;
        b.bone = std::move(bone);
        b.parent = std::move(parent);
        b.shape = Ragdoll::Shape::Capsule;
        b.radius = radius;
        b.height = height;
        b.center = {0.0f, -0.5f * height, 0.0f};
        b.joint = joint;
        if (joint == Ragdoll::JointType::Hinge) {
            b.axis = {1, 0, 0};
            b.lowLimit = -5.0f;
            b.highLimit = 140.0f;
        }
        return b;
    }

    // Bones under `rider` (Model/Hips with a spine, a head, two legs and a left shin, and a left hand
    // outside the ragdoll), a CrashHandler holding the hand's rest pose and a Ragdoll built on them.
    Ragdoll* AddRagdoll(PMC& rider) {
        GameObject& root = rider.gameObject();
        GameObject* model = Child(root, "Model", {0, 0, 0});
        GameObject* hips = Child(*model, "Hips", {0, 1.0f, 0});
        GameObject* spine = Child(*hips, "Spine", {0, 0.1f, 0});
        Child(*spine, "Head", {0, 0.5f, 0});
        hand = Child(*spine, "HandL", {-0.35f, 0.2f, 0});
        GameObject* upperLeg = Child(*hips, "UpperLegL", {-0.1f, -0.05f, 0});
        Child(*upperLeg, "LowerLegL", {0, -0.45f, 0});
        Child(*hips, "UpperLegR", {0.1f, -0.05f, 0});

        handler = root.AddComponent<CrashHandler>();
        handler->nonRagdollTransforms.emplace_back(&hand->transform());
        handler->OnValidate();

        Ragdoll::Bone pelvis;
        pelvis.bone = "Model/Hips";
        pelvis.shape = Ragdoll::Shape::Box;
        pelvis.size = {0.3f, 0.16f, 0.2f};
        pelvis.mass = 8.0f;
        Ragdoll::Bone head;
        head.bone = "Model/Hips/Spine/Head";
        head.parent = "Model/Hips/Spine";
        head.shape = Ragdoll::Shape::Sphere;
        head.radius = 0.1f;
        head.center = {0, 0.1f, 0};
        head.mass = 4.0f;
        Ragdoll::Bone torso = Capsule("Model/Hips/Spine", "Model/Hips", 0.13f, 0.45f);
        torso.center = {0, 0.24f, 0};
        torso.mass = 12.0f;
        Ragdoll* ragdoll = root.AddComponent<Ragdoll>();
        ragdoll->bones = {pelvis,
                          torso,
                          head,
                          Capsule("Model/Hips/UpperLegL", "Model/Hips", 0.06f, 0.45f),
                          Capsule("Model/Hips/UpperLegL/LowerLegL", "Model/Hips/UpperLegL", 0.05f, 0.42f,
                                  Ragdoll::JointType::Hinge),
                          Capsule("Model/Hips/UpperLegR", "Model/Hips", 0.06f, 0.45f)};
        ragdoll->Build(); // it woke with no bones when it was added
        return ragdoll;
    }

    // The rider's capsule: a kinematic body on the "Rider" layer, the one collider of the rider that
    // trigger volumes hear of.
    static CapsuleCollider* AddSensor(PMC& rider) {
        GameObject* sensor = Child(rider.gameObject(), "Sensor", {0, 0, 0});
        sensor->SetLayer(LayerMask::NameToLayer("Rider"));
        auto* body = sensor->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* capsule = sensor->AddComponent<CapsuleCollider>();
        capsule->center = {0, 0.9f, 0};
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->OnValidate();
        return capsule;
    }

    // A trigger box on the "Trigger" layer carrying a T.
    template <class T> static T* Volume(const std::string& name, glm::vec3 center, glm::vec3 size) {
        GameObject* object = Object(name, "Trigger");
        object->transform().SetPosition(center);
        auto* box = object->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = size;
        box->OnValidate();
        return object->AddComponent<T>();
    }

    static Reloader* MakeReloader(GameObject* current, const std::string& prefab = "rider") {
        auto* reloader = GameObject::Create("Reloader")->AddComponent<Reloader>();
        reloader->currentPlayer = Ref<GameObject>(current);
        reloader->playerPrefab = TemplateRef{prefab};
        return reloader;
    }

    int announced = 0;
    CrashHandler* handler = nullptr;
    GameObject* hand = nullptr;
};

} // namespace kt::crashtest
