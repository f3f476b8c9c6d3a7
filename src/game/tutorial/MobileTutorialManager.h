// The touch tutorial: a linear stage machine that walks a touch player through the first ride.
//
// Sits on the tutorial's own object. Before its first frame it hides `welcome`, `steerStick`,
// `pumpButton`, `pumpTexts`, `howToPump` and `howToRelease`, takes the player "Default" and enters
// Welcome. Each stage's entry actions (SetStage) show and hide the panels and the two touch controls
// and freeze or unfreeze the latest rider (`LatestInstance`, so a rider respawned meanwhile is the one
// acted on). Once per rendered frame the current stage does its work and may leave for the next one:
//
//   Welcome                    -> DropIn                     ToDropIn() (a control on the welcome panel)
//   DropIn                     -> BetweenDropAndPump         the rider has left PreDrop (no entry actions)
//   BetweenDropAndPump         -> HowToPump                  z >= 0
//   HowToPump                  -> BetweenPumpAndRelease      "Pump" pressed after 1 s in the stage
//   BetweenPumpAndRelease      -> HowToRelease               z >= 4
//   HowToRelease               -> Pumping                    "Pump" released after 1 s in the stage
//   Pumping                    -> Tricks                     y >= 6 after 22.5 s of pumping
//   Tricks                     -> BewtweenTricksAndSteering  2 s of air trick held, over any number of tries
//   BewtweenTricksAndSteering  -> Steering                   6.5 s in the stage and |z| <= 0.75
//   Steering                   -> Done                       2 s of "Steer" away from 0
//
// The rider is frozen in HowToPump, HowToRelease, Tricks and Steering (physics stops, input is still
// read) and unfrozen on entry to the stage after each. Done shows the pump button again and hides the
// tutorial's object, which ends its frames. The timers are never reset: a stage's timer counts from
// the stage's first frame. Every stage entered writes the developer line "---- Touch Tutorial: <Stage>".
//
// While a stage keeps the pump button hidden (Welcome, Steering) the touch canvas is told to hold it
// hidden, so a landing or the canvas's own start does not bring it back (TouchCanvasManager).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string_view>

namespace kt {

class GameObject;
class Player;
class PlayerMainController;
class TouchCanvasManager;

class MobileTutorialManager : public Component {
public:
    enum class TutorialStage {
        Welcome,
        DropIn,
        BetweenDropAndPump,
        HowToPump,
        BetweenPumpAndRelease,
        HowToRelease,
        Pumping,
        Tricks,
        BewtweenTricksAndSteering,
        Steering,
        Done,
    };
    static std::string_view Name(TutorialStage stage);

    Ref<GameObject> pumpButton;   // the touch canvas's pump button
    Ref<GameObject> steerStick;   // the touch canvas's steering stick
    Ref<GameObject> pumpTexts;    // hints shown while pumping freely
    Ref<GameObject> welcome;      // the welcome panel
    Ref<GameObject> howToPump;    // "press pump"
    Ref<GameObject> howToRelease; // "release pump"
    Ref<GameObject> howToTrick;   // "hold an air trick"
    Ref<GameObject> howToSteer;   // "steer"

    TutorialStage currentStage = TutorialStage::Welcome;
    Player* input = nullptr; // player "Default", taken before the first frame

    float pumpDelayTimer = 0.0f;
    float releaseDelayTimer = 0.0f;
    float trickTimer = 0.0f;
    float pumpTimer = 0.0f;
    float waitForSteeringTimer = 0.0f;
    float steerTimer = 0.0f;

    // Runs the entry actions of `nextStage`, then makes it the current stage.
    void SetStage(TutorialStage nextStage);
    // The welcome panel's control: the only way out of Welcome.
    void ToDropIn();

    void Start() override;
    void Update() override;

private:
    static PlayerMainController* Rider();
    static void Freeze(bool frozen);
    static void Show(const Ref<GameObject>& object, bool shown);
    // Shows a panel and plays its page entrance, when it has one.
    static void ShowPanel(const Ref<GameObject>& panel);
    void ShowPumpButton(bool shown);
    void Enter(TutorialStage stage);
};

} // namespace kt
