#include "game/presentation/ghost/GhostPuppet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShapeMesh.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"
#include "game/presentation/ghost/GhostTrack.h"

#include <algorithm>

namespace kt {

namespace {
constexpr float kPale = 0.65f; // how far each part's own colour is taken towards white
}

void GhostPuppet::Awake() { levelStart = Time::frameTime(); }

double GhostPuppet::LevelTime() const { return Time::frameTime() - levelStart; }

long long GhostPuppet::FrameNow() const { return track_ ? track_->At(LevelTime()) : -1; }

bool GhostPuppet::showing() const { return body_ && body_->activeSelf(); }

bool GhostPuppet::SetTrack(std::shared_ptr<const GhostTrack> track) {
    if (body_) {
        Destroy(body_);
        body_ = nullptr;
    }
    parts_.clear();
    track_.reset();
    if (!track) return true;

    GameObject* made = Instantiate(TemplateRef{track->bodyTemplate}, &transform());
    if (!made) return false; // logged by Instantiate
    made->SetName("Body");
    const std::vector<MeshRenderer*> renderers = made->GetComponentsInChildren<MeshRenderer>(true);
    bool matches = renderers.size() == track->partCount();
    for (size_t i = 0; matches && i < renderers.size(); ++i)
        matches = renderers[i]->gameObject().name() == track->partNames[i];
    if (!matches) {
        Log::Warning("GhostPuppet: the ghost's track has ", track->partCount(), " parts that '",
                     track->bodyTemplate, "' does not make (it makes ", renderers.size(),
                     "); the ghost is not shown");
        Destroy(made);
        return false;
    }
    if (!material_) {
        material_ = std::make_shared<Material>("Transparent");
        material_->SetColor("_Color", tint);
    }
    for (MeshRenderer* renderer : renderers) {
        // Pale parts under one tint: the ghost reads as one figure, its limbs still apart.
        if (auto* shape = renderer->gameObject().GetComponent<ShapeMesh>()) {
            shape->castShadows = false;
            shape->color = Color::Lerp(shape->color, Color::White, kPale);
            shape->Rebuild();
        }
        renderer->castShadows = false;
        renderer->receiveShadows = false;
        renderer->material = material_;
        parts_.push_back(&renderer->transform());
    }
    body_ = made;
    track_ = std::move(track);
    Hide();
    LateUpdate();
    return true;
}

void GhostPuppet::LateUpdate() {
    if (!track_) return;
    const double t = LevelTime();
    const long long frame = track_->At(t);
    if (frame < 0 || !track_->frames[static_cast<size_t>(frame)].present) return Hide();
    Pose(frame, t);
}

void GhostPuppet::Pose(long long frame, double t) {
    const size_t i = static_cast<size_t>(frame);
    const GhostPose* from = track_->PosesOf(i);
    const GhostPose* to = from;
    float blend = 0.0f;
    if (i + 1 < track_->frames.size() && track_->frames[i + 1].present) {
        const double t0 = track_->frames[i].time, t1 = track_->frames[i + 1].time;
        if (t1 > t0 && t > t0) {
            to = track_->PosesOf(i + 1);
            blend = static_cast<float>(std::min(1.0, (t - t0) / (t1 - t0)));
        }
    }
    if (!body_->activeSelf()) body_->SetActive(true);
    // Depth first, so every part is placed after the parts it hangs from.
    for (size_t p = 0; p < parts_.size(); ++p) {
        const glm::vec3 position = glm::mix(from[p].position, to[p].position, blend);
        const glm::quat rotation =
            blend > 0.0f ? glm::slerp(from[p].rotation, to[p].rotation, blend) : from[p].rotation;
        parts_[p]->SetPositionAndRotation(position, rotation);
    }
}

void GhostPuppet::Hide() {
    if (body_ && body_->activeSelf()) body_->SetActive(false);
}

KT_COMPONENT(GhostPuppet) {
    t.Field("tint", &GhostPuppet::tint);
    t.Field("levelStart", &GhostPuppet::levelStart);
}

} // namespace kt
