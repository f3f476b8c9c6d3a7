#include "engine/effects/TrailRenderer.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Transform.h"
#include "engine/effects/EffectsSystem.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace kt {

namespace {
// A point whose age is within this of `time` has expired (float ages summed over many frames).
constexpr float kLifeEpsilon = 1e-5f;
// Points closer than this are one point: a trail that stands still lays nothing new, even with a
// minVertexDistance of 0.
constexpr float kMinSegment = 1e-4f;
} // namespace

void TrailRenderer::OnEnable() {
    system_ = &EngineContext::Current().Service<EffectsSystem>();
    system_->Add(*this);
}

void TrailRenderer::OnDisable() {
    if (system_) system_->Remove(*this);
}

void TrailRenderer::Clear() {
    points_.clear();
    hasHead_ = false;
}

void TrailRenderer::Advance(float deltaTime) {
    const float dt = deltaTime > 0.0f ? deltaTime : 0.0f; // also refuses NaN
    const float life = time > 0.0f ? time : 0.0f;
    if (life <= 0.0f) { // points that live no time are never laid
        Clear();
        return;
    }
    for (Point& p : points_)
        p.age += dt;
    // Later points were laid later, so ages fall towards the back and the expired points are a prefix.
    size_t expired = 0;
    while (expired < points_.size() && points_[expired].age >= life - kLifeEpsilon)
        ++expired;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(expired));

    if (emitting) {
        const glm::vec3 here = transform().position();
        const float spacing = std::max(minVertexDistance, kMinSegment);
        if (points_.empty() || glm::distance(points_.back().position, here) >= spacing)
            points_.push_back({here, 0.0f});
        head_ = here;
        hasHead_ = true;
    } else if (hasHead_) {
        // Emission stopped since the last frame: the live end drawn then stays, as a point laid then,
        // and fades with the rest instead of vanishing at once.
        if (!points_.empty() && glm::distance(points_.back().position, head_) > kMinSegment &&
            dt < life - kLifeEpsilon)
            points_.push_back({head_, dt});
        hasHead_ = false;
    }
    if (points_.size() > static_cast<size_t>(kMaxPoints))
        points_.erase(points_.begin(), points_.end() - kMaxPoints);
}

bool TrailRenderer::BuildRibbon(glm::vec3 viewer) {
    material_->shader = additive ? "Additive" : "Transparent";
    if (texture)
        material_->SetTexture("_MainTex", texture);
    else
        material_->textures.erase(std::string("_MainTex"));

    Mesh& mesh = *mesh_;
    mesh.vertices.clear();
    mesh.indices.clear();
    std::vector<Point>& line = line_; // reused: no allocation per frame once grown
    line.assign(points_.begin(), points_.end());
    if (hasHead_ && emitting && !line.empty() && glm::distance(line.back().position, head_) > kMinSegment)
        line.push_back({head_, 0.0f});
    const size_t n = line.size();
    if (n < 2) {
        mesh.MarkChanged();
        return false;
    }

    float total = 0.0f;
    for (size_t i = 1; i < n; ++i)
        total += glm::distance(line[i - 1].position, line[i].position);
    const float life = std::max(time, 0.0f);

    mesh.vertices.reserve(2 * n);
    mesh.indices.reserve(6 * (n - 1));
    glm::vec3 lastTangent = kForward, lastSide{0.0f};
    float along = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = line[i].position;
        if (i > 0) along += glm::distance(line[i - 1].position, p);
        // Across the trail and across the line of sight, so the ribbon shows its face to the viewer.
        glm::vec3 tangent =
            Normalize(line[i + 1 < n ? i + 1 : i].position - line[i > 0 ? i - 1 : i].position);
        if (tangent == glm::vec3(0.0f)) tangent = lastTangent;
        const glm::vec3 toViewer = Normalize(viewer - p);
        glm::vec3 side = Normalize(glm::cross(tangent, toViewer));
        if (side == glm::vec3(0.0f)) side = lastSide; // seen end-on
        if (side == glm::vec3(0.0f)) side = Normalize(glm::cross(tangent, kUp));
        if (side == glm::vec3(0.0f)) side = kRight;
        lastTangent = tangent;
        lastSide = side;

        const float fraction = life > 0.0f ? Clamp01(line[i].age / life) : 1.0f;
        const float half = 0.5f * std::max(Lerp(startWidth, endWidth, fraction), 0.0f);
        const Color color = Color::Lerp(startColor, endColor, fraction);
        const glm::vec3 normal = toViewer == glm::vec3(0.0f) ? kUp : toViewer;
        const float u = total > 0.0f ? along / total : 0.0f;
        mesh.vertices.push_back({p - side * half, normal, color, {u, 0.0f}});
        mesh.vertices.push_back({p + side * half, normal, color, {u, 1.0f}});
    }
    // Counter-clockwise seen from the viewer: (left, right, next right) and (left, next right, next left).
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t left = 2 * i, right = left + 1, nextLeft = left + 2, nextRight = left + 3;
        mesh.indices.insert(mesh.indices.end(), {left, right, nextRight, left, nextRight, nextLeft});
    }
    mesh.MarkChanged();
    return true;
}

DrawItem TrailRenderer::drawItem() const {
    DrawItem item;
    item.mesh = mesh_.get();
    item.material = material_.get();
    item.castShadows = false;
    item.receiveShadows = false;
    return item;
}

KT_COMPONENT(TrailRenderer) {
    t.Field("emitting", &TrailRenderer::emitting);
    t.Field("time", &TrailRenderer::time);
    t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.Field("startWidth", &TrailRenderer::startWidth);
    t.Field("endWidth", &TrailRenderer::endWidth);
    t.Field("startColor", &TrailRenderer::startColor);
    t.Field("endColor", &TrailRenderer::endColor);
    t.Field("additive", &TrailRenderer::additive);
    t.Operation("Clear", &TrailRenderer::Clear);
}

} // namespace kt
