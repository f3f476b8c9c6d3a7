/*
 * Turns a recorded track into one moving mesh. SetTrack does the building once: it checks the
 * body's parts against the track, gathers their vertices into `rest_` and creates the child body.
 * LateUpdate then picks the frame for the current level time and either hides the body or has Pose
 * rewrite the mesh from `rest_`. `parts_`, `poses_` and each frame's poses in the track share one
 * index, so their order must stay the same.
 */
#include "game/presentation/ghost/GhostPuppet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/EngineContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"
#include "game/flow/GhostSetting.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace kt {

namespace {

constexpr float kPale = 0.65f; // how far each part's own colour is taken towards white

glm::mat4 PoseMatrix(const glm::vec3& position, const glm::quat& rotation) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
}

} // namespace

void GhostPuppet::Awake() { levelStart = Time::frameTime(); }

double GhostPuppet::LevelTime() const { return Time::frameTime() - levelStart; }

// Can return a frame while the body is hidden: neither the frame's `present` flag nor the setting
// is looked at.
long long GhostPuppet::FrameNow() const { return track_ ? track_->At(LevelTime()) : -1; }

bool GhostPuppet::showing() const { return body_ && body_->activeSelf(); }

bool GhostPuppet::allowed() const {
    return !followsSetting || GhostSetting::Enabled(Engine::Current().settings());
}

// The old ghost is torn down before the new track is looked at, so a refused track leaves the
// puppet empty instead of playing the previous one. `track_` is set only after the building is
// done, so LateUpdate can take a non-null `track_` to mean that mesh, parts and poses are ready.
bool GhostPuppet::SetTrack(std::shared_ptr<const GhostTrack> track) {
    if (body_) Destroy(body_);
    body_ = nullptr;
    renderer_ = nullptr;
    mesh_.reset();
    rest_.clear();
    parts_.clear();
    poses_.clear();
    track_.reset();
    if (!track) return true;

    GameObject* made = Instantiate(TemplateRef{track->bodyTemplate}, &transform());
    if (!made) return false; // logged by Instantiate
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
    // The parts in their own frames, pale; a hidden part keeps its place in the track and adds nothing.
    std::vector<uint32_t> indices;
    for (const MeshRenderer* renderer : renderers) {
        const Transform& t = renderer->transform();
        Part part;
        part.first = rest_.size();
        // The part's whole matrix less its pose: its scale, as the body's hierarchy gives it.
        part.shape = glm::inverse(PoseMatrix(t.position(), t.rotation())) * t.localToWorldMatrix();
        if (renderer->mesh && renderer->enabled() && renderer->gameObject().activeInHierarchy()) {
            for (Vertex v : renderer->mesh->vertices) {
                // With 0.65, a channel of 0.2 becomes 0.2 + 0.8 * 0.65 = 0.72.
                v.color = Color::Lerp(v.color, Color::White, kPale);
                rest_.push_back(v);
            }
            // A part's indices count from its own first vertex, so they are shifted into the
            // shared list: with 100 vertices already gathered, index 5 becomes 105.
            for (uint32_t index : renderer->mesh->indices)
                indices.push_back(static_cast<uint32_t>(part.first) + index);
        }
        part.count = rest_.size() - part.first;
        parts_.push_back(part);
    }
    Destroy(made);

    // Made for the first accepted track and reused for later ones; `tint` is read only here.
    if (!material_) {
        material_ = std::make_shared<Material>("Transparent");
        material_->SetColor("_Color", tint);
    }
    mesh_ = std::make_shared<Mesh>();
    // A copy, so that mesh and `rest_` match vertex for vertex. Pose overwrites only the mesh and
    // starts from `rest_` each time, so rounding errors cannot build up over frames.
    mesh_->vertices = rest_;
    mesh_->indices = std::move(indices);
    mesh_->MarkChanged();
    body_ = GameObject::Create("Body");
    body_->transform().SetParent(&transform(), false);
    renderer_ = body_->AddComponent<MeshRenderer>();
    renderer_->mesh = mesh_;
    renderer_->material = material_;
    renderer_->castShadows = false;
    renderer_->receiveShadows = false;
    poses_.resize(parts_.size());
    track_ = std::move(track);
    // The body starts hidden, and the immediate LateUpdate shows it, already posed, if the track
    // has a frame for the current time.
    Hide();
    LateUpdate();
    return true;
}

void GhostPuppet::LateUpdate() {
    if (!track_) return;
    const double t = LevelTime();
    const long long frame = track_->At(t);
    // The negative test has to come first, since the cast would turn -1 into a huge index.
    if (frame < 0 || !track_->frames[static_cast<size_t>(frame)].present || !allowed()) return Hide();
    Pose(frame, t);
}

void GhostPuppet::Pose(long long frame, double t) {
    const size_t i = static_cast<size_t>(frame);
    const GhostPose* from = track_->PosesOf(i);
    const GhostPose* to = from;
    float blend = 0.0f;
    // Between stamps 2.0 and 2.5, a time of 2.125 gives a blend of 0.25. If the next frame is
    // missing or not present, or the time is not past this frame's stamp, `to` stays `from` and
    // the recorded pose is used. Equal stamps never reach the division.
    if (i + 1 < track_->frames.size() && track_->frames[i + 1].present) {
        const double t0 = track_->frames[i].time, t1 = track_->frames[i + 1].time;
        if (t1 > t0 && t > t0) {
            to = track_->PosesOf(i + 1);
            blend = static_cast<float>(std::min(1.0, (t - t0) / (t1 - t0)));
        }
    }
    if (!body_->activeSelf()) body_->SetActive(true);
    // Where nothing is drawn (the headless runner) the pose is all there is to keep.
    const bool drawn = EngineContext::Current().Service<Renderer>().backend().drawsFrames();
    // The mesh lies in the puppet's frame, which the puppet's object keeps where it was made.
    const glm::mat4 toPuppet = transform().worldToLocalMatrix();
    std::vector<Vertex>& out = mesh_->vertices;
    for (size_t p = 0; p < parts_.size(); ++p) {
        GhostPose& pose = poses_[p];
        pose.position = glm::mix(from[p].position, to[p].position, blend);
        pose.rotation = blend > 0.0f ? glm::slerp(from[p].rotation, to[p].rotation, blend) : from[p].rotation;
        const Part& part = parts_[p];
        if (part.count == 0 || !drawn) continue;
        const glm::mat4 m = toPuppet * PoseMatrix(pose.position, pose.rotation) * part.shape;
        // The inverse transpose keeps normals perpendicular to the surface when the part is scaled
        // unevenly; the normalize below restores their length.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
        for (size_t v = part.first; v < part.first + part.count; ++v) {
            out[v].position = glm::vec3(m * glm::vec4(rest_[v].position, 1.0f));
            out[v].normal = glm::normalize(n * rest_[v].normal);
        }
    }
    if (drawn) mesh_->MarkChanged();
}

void GhostPuppet::Hide() {
    if (body_ && body_->activeSelf()) body_->SetActive(false);
}

KT_COMPONENT(GhostPuppet) {
    t.Field("tint", &GhostPuppet::tint);
    t.Field("levelStart", &GhostPuppet::levelStart);
    t.Field("followsSetting", &GhostPuppet::followsSetting);
}

} // namespace kt
