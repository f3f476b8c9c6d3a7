// The achievement pop-ups: a toast at the top-left corner of the screen for every progress notice
// ("LOOK_NOHANDS" 10 / 100, with a bar) and every unlock (the achievement's name and description)
// that passes through the statistics client (UserStats::onChange).
//
// One toast shows at a time; the others wait in order. Each slides in from the left edge (a real-time
// hashtable-style tween, ease out-quart), stays `showSeconds`, and slides back out. Every clock here is
// real time: a paused game (time scale 0) still shows and retires its toasts, and the frame step's
// cap (0.1 s) keeps a long loading frame from eating a toast.
//
// The object survives scene loads, so a toast raised as a level ends keeps running in the next scene.
// Each scene carries the template; the first copy that wakes is the one (`instance`), and a copy that
// wakes while it lives destroys its own object and never listens, so no notice is shown twice. The
// toasts' graphics take no pointer presses (their canvas group blocks no raycasts).
//
// Texts come from the locale tables: "achievement.<ID>.name" and "achievement.<ID>.description"; an id
// whose name has no text shows the id itself and one without a description shows none. The header
// lines are "toast.unlocked" and "toast.progress".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

#include <deque>
#include <string>

namespace kt {

class GameObject;
class RectTransform;
class Text;
class UiImage;
struct UserStatChange;

class AchievementToasts : public Component {
public:
    // The copy that shows the toasts; read it through Live().
    static Ref<AchievementToasts> instance;
    static AchievementToasts* Live();

    Ref<RectTransform> toast;      // the panel that slides; inactive while no toast shows
    Ref<Text> header;              // "Achievement unlocked" / "Achievement progress"
    Ref<Text> title;               // the achievement's name
    Ref<Text> description;         // an unlock's description
    Ref<GameObject> unlockedIcon;  // shown for an unlock
    Ref<GameObject> progressIcon;  // shown for a progress notice
    Ref<UiImage> progressRing;     // radial fill: current / maximum
    Ref<GameObject> progressBar;   // shown for a progress notice
    Ref<UiImage> progressFill;     // horizontal fill: current / maximum
    Ref<Text> progressCount;       // "10 / 100"
    Ref<UiImage> glow;             // flashes ("_Glow") as an unlock arrives
    float slideInSeconds = 0.45f;  // seconds, 0.05..2
    float showSeconds = 3.0f;      // seconds in place, 0.5..10
    float slideOutSeconds = 0.35f; // seconds, 0.05..2
    float hiddenOffset = 80.0f;    // canvas units beyond the screen edge the toast waits at, 0..500
    // Canvas units: the toast's height for an unlock without a description (0: the template's height).
    float compactHeight = 0.0f;

    struct Notice {
        bool unlocked = false; // else a progress notice
        std::string id;
        int current = 0;
        int maximum = 0;
    };

    void Awake() override;
    void Start() override;
    void Update() override;

    // Queues a toast for the client's change, if it is a progress notice or an unlock.
    void OnStatChange(const UserStatChange& change);

    // The tweens' receivers.
    void MoveToast(glm::vec2 anchored);
    void FlashGlow(float value);

    // What waits (the one showing not counted) and what shows ("" when none).
    size_t waiting() const { return queue_.size(); }
    const std::string& showing() const { return showing_; }

    // The texts a notice shows: the locale table's name (the id without one), its description ("" without
    // one), the count ("10 / 100").
    static std::string NameOf(const std::string& id);
    static std::string DescriptionOf(const std::string& id);
    static std::string CountText(int current, int maximum);

private:
    enum class Phase { Idle, SlidingIn, Showing, SlidingOut };

    void Show(const Notice& notice);
    void Enter(Phase phase);
    glm::vec2 HiddenPosition() const;

    bool duplicate_ = false;
    std::deque<Notice> queue_;
    std::string showing_;
    bool showingUnlock_ = false;
    Phase phase_ = Phase::Idle;
    double phaseSeconds_ = 0.0; // real seconds in the current phase
    glm::vec2 home_{0.0f};      // where the template placed the toast
    float fullHeight_ = 0.0f;   // the template's height of the toast
};

} // namespace kt
