/*
 * Samples the rider once per frame into a ghost track, which Save writes to a file. Attach must
 * come before the scene loads, because its listener takes the start time and scene name from the
 * first load; a second load ends the recording. Frames and poses run in parallel: every frame,
 * with a rider or without, accounts for partCount() poses, so those of frame f start at f *
 * partCount().
 */
#include "app/ghost/GhostRecorder.h"

#include "app/ghost/GhostTrackFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "game/presentation/characters/BodytypePicker.h"
#include "game/skater/PlayerMainController.h"

#include <algorithm>
#include <typeindex>

namespace kt {

namespace {

using PMC = PlayerMainController;

// The rider's body and the template it was made from: the picker's model and its choice, else the
// child "Model" of the default body.
GameObject* BodyOf(const PMC& rider, std::string& bodyTemplate) {
    std::string model = "Model";
    bodyTemplate = "rider_body_0";
    if (const auto* picker = rider.gameObject().GetComponent<BodytypePicker>()) {
        model = picker->model;
        // A negative choice counts as the first body: -1 becomes 0. An index past the list, or an
        // empty entry, keeps the default template name.
        const int shown = std::max(0, picker->shownBody());
        if (shown < static_cast<int>(picker->bodyTemplates.size()) &&
            !picker->bodyTemplates[static_cast<size_t>(shown)].empty())
            bodyTemplate = picker->bodyTemplates[static_cast<size_t>(shown)];
    }
    return rider.gameObject().FindChild(model);
}

} // namespace

void GhostRecorder::Attach() {
    if (attached_) return;
    attached_ = true;
    sceneLoaded_ = SceneManager::sceneLoaded().AddListener([this](std::string name, int) {
        // Later loads only raise the count, which is what stops Sample.
        if (++loads_ == 1) {
            levelStart_ = Time::frameTime();
            track_.scene = std::move(name);
        }
    });
}

void GhostRecorder::Detach() {
    if (!attached_) return;
    attached_ = false;
    SceneManager::sceneLoaded().RemoveListener(sceneLoaded_);
}

// Finds the name or appends it, and returns its place: "B" in a table holding only "A" is added
// and gives 1. The index is a byte, so a table has room for 256 names.
uint8_t GhostRecorder::NameIndex(std::vector<std::string>& table, const std::string& name) {
    auto it = std::find(table.begin(), table.end(), name);
    if (it == table.end()) it = table.insert(table.end(), name);
    return static_cast<uint8_t>(it - table.begin());
}

void GhostRecorder::Sample() {
    // Nothing is recorded before the first load, when levelStart_ is not yet set, or after the
    // second, whose times and scene would not belong to this track.
    if (loads_ != 1) return;
    GhostFrame frame;
    frame.time = Time::frameTime() - levelStart_;
    const PMC* rider = PMC::LatestInstance.Get();
    std::vector<MeshRenderer*> parts;
    if (rider) {
        std::string bodyTemplate;
        if (GameObject* body = BodyOf(*rider, bodyTemplate))
            parts = body->GetComponentsInChildren<MeshRenderer>(true);
        if (track_.bodyTemplate.empty() && !parts.empty()) {
            // The first rider with a body names it; a later one with another body shows nothing.
            // The frames before it had no rider: their poses are all alike.
            track_.bodyTemplate = bodyTemplate;
            for (const MeshRenderer* part : parts)
                track_.partNames.push_back(part->gameObject().name());
            // This frame is not in `frames` yet, so only the earlier ones are filled in: 10 frames
            // before a body of 15 parts get 150 default poses.
            track_.poses.assign(track_.frames.size() * track_.partCount(), GhostPose{});
        }
        // The size test must come before std::equal, which reads as many names as there are parts.
        // The empty test matters before a body is known: zero parts would match zero names and
        // count as present.
        frame.present = !parts.empty() && parts.size() == track_.partCount() &&
                        std::equal(parts.begin(), parts.end(), track_.partNames.begin(),
                                   [](const MeshRenderer* part, const std::string& name) {
                                       return part->gameObject().name() == name;
                                   });
    }
    // Present is set only where a rider was found, so the pointer needs no further test here.
    if (frame.present) {
        const Transform& t = rider->transform();
        frame.state = NameIndex(track_.stateNames, EnumName(rider->State()));
        frame.grounding = NameIndex(track_.groundingNames, EnumName(rider->CurrentAxleGroundingState()));
        frame.rail = rider->RailInReach();
        frame.position = t.position();
        frame.velocity = rider->Velocity();
        frame.rotation = t.rotation();
        for (const MeshRenderer* part : parts)
            track_.poses.push_back({part->transform().position(), part->transform().rotation()});
    } else {
        // Keeps both name tables from being empty once a frame is recorded, even if no rider ever
        // appears.
        if (track_.stateNames.empty()) track_.stateNames.push_back("None");
        if (track_.groundingNames.empty()) track_.groundingNames.push_back("None");
        // Default poses hold this frame's place, so that later frames' poses stay lined up. Before
        // a body is known partCount() is zero and nothing is added.
        track_.poses.resize(track_.poses.size() + track_.partCount());
    }
    // Comes last because the filling-in above counts on `frames` holding only earlier frames.
    track_.frames.push_back(frame);
}

Status GhostRecorder::Save(const std::string& path) const { return SaveGhostTrack(track_, path); }

} // namespace kt
