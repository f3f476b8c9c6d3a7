#include "game/presentation/characters/BodytypePicker.h"

#include "engine/animation/Animator.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/presentation/crash/CrashHandler.h"
#include "game/presentation/crash/Ragdoll.h"
#include "game/skater/PlayerMainController.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace kt {

std::vector<BodytypePicker*> BodytypePicker::instances;

namespace {

// The frame whose keys have been read, by engine: the first picker to update in a frame reads them.
struct PolledFrame {
    uint64_t engine = 0;
    long long frame = -1;
};
PolledFrame polled;

// `t`'s path of names below `root` ("Model/Hips/Spine"); empty when `t` is not below it.
std::string PathBelow(const Transform& root, const Transform* t) {
    std::string path;
    for (; t && t != &root; t = t->parent())
        path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
    return t == &root ? path : std::string();
}

} // namespace

BodytypePicker::BodytypePicker() : bodies(kBodyCount) {}

int BodytypePicker::StoredBody() {
    const int b = Engine::Current().settings().GetInt(kBodyKey, 0);
    return b >= 0 && b < kBodyCount ? b : 0;
}

void BodytypePicker::SwitchBodies(bool next) {
    // Steps from the body shown, so that a press always changes it, also from a value outside 0..3.
    int v = StoredBody() + (next ? 1 : -1);
    if (v < 0)
        v = kBodyCount - 1;
    else if (v >= kBodyCount)
        v = 0;
    Engine::Current().settings().SetInt(kBodyKey, v);
    // A copy: a picker's refresh may make or end others (a new model's own pickers).
    const std::vector<BodytypePicker*> pickers = instances;
    for (BodytypePicker* picker : pickers)
        if (std::find(instances.begin(), instances.end(), picker) != instances.end()) picker->UpdateBody();
}

void BodytypePicker::UpdateBody() {
    const int b = StoredBody();
    for (const Ref<GameObject>& ref : bodies)
        if (GameObject* body = ref.Get()) body->SetActive(false);
    if (b < static_cast<int>(bodies.size()))
        if (GameObject* body = bodies[static_cast<size_t>(b)].Get()) body->SetActive(true);
    if (bodyTemplates.empty()) {
        shown_ = b;
        return;
    }
    if (shown_ < 0) shown_ = modelBody;
    if (shown_ == b) return;
    const auto* rider = gameObject().GetComponent<PlayerMainController>();
    if (rider && rider->State() == PlayerMainController::PlayerState::Crashed) return;
    if (ReplaceModel(b)) shown_ = b;
}

bool BodytypePicker::ReplaceModel(int body) {
    const std::string& name = body < static_cast<int>(bodyTemplates.size())
                                  ? bodyTemplates[static_cast<size_t>(body)]
                                  : std::string();
    if (name.empty()) {
        Log::Warning("BodytypePicker on '", gameObject().name(), "': no template for body ", body);
        return false;
    }
    Transform& root = transform();
    GameObject* old = gameObject().FindChild(model);
    // The hands and feet the crash handler puts back on a crash, by path, to find them on the new body.
    auto* handler = gameObject().GetComponent<CrashHandler>();
    std::vector<std::string> restPaths;
    if (handler)
        for (const Ref<Transform>& ref : handler->nonRagdollTransforms)
            restPaths.push_back(PathBelow(root, ref.Get()));

    GameObject* made = Instantiate(TemplateRef{name}, &root);
    if (!made) return false; // logged by Instantiate
    made->SetName(model);
    if (old) {
        made->transform().SetLocalPosition(old->transform().localPosition());
        made->transform().SetLocalRotation(old->transform().localRotation());
        made->transform().SetLocalScale(old->transform().localScale());
        made->transform().SetSiblingIndex(old->transform().GetSiblingIndex());
        // Out of sight and out of every path at once; it is destroyed at the end of the frame.
        old->SetName(model + " (replaced)");
        old->SetActive(false);
        Destroy(old);
    } else {
        made->transform().SetLocalPosition(glm::vec3(0.0f));
        made->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    if (auto* ragdoll = gameObject().GetComponent<Ragdoll>()) ragdoll->Rebuild();
    if (handler) {
        for (size_t i = 0; i < restPaths.size(); ++i) {
            if (restPaths[i].empty()) continue; // not on the body: it stays as it was
            GameObject* bone = gameObject().FindChild(restPaths[i]);
            handler->nonRagdollTransforms[i] = Ref<Transform>(bone ? &bone->transform() : nullptr);
        }
        handler->OnValidate(); // the new body's rest pose
    }
    // The animator poses the new bones from this frame on, where it would otherwise wait for the old
    // ones to be gone.
    if (auto* animator = gameObject().GetComponent<Animator>()) animator->Rebind();
    return true;
}

void BodytypePicker::OnEnable() {
    instances.push_back(this);
    UpdateBody();
}

void BodytypePicker::OnDisable() { std::erase(instances, this); }

void BodytypePicker::Update() {
    const uint64_t engine = EngineContext::Serial();
    const long long frame = Time::frameCount();
    if (polled.engine == engine && polled.frame == frame) return;
    polled = {engine, frame};
    if (Input::GetKeyDown(Key::Period)) SwitchBodies(true);
    if (Input::GetKeyDown(Key::Comma)) SwitchBodies(false);
}

KT_COMPONENT(BodytypePicker) {
    t.Field("bodies", &BodytypePicker::bodies);
    t.Field("bodyTemplates", &BodytypePicker::bodyTemplates);
    t.Field("model", &BodytypePicker::model);
    t.Field("modelBody", &BodytypePicker::modelBody);
    t.Operation("UpdateBody", &BodytypePicker::UpdateBody);
}

} // namespace kt
