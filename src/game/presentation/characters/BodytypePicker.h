// Which of the four rider bodies is shown, kept in the settings store under "Body" (0..3).
//
// Every enabled picker shows the stored body and all of them switch together: the full-stop key steps
// the choice forward, the comma key back (wrapping 3 -> 0 and 0 -> 3), and `CharacterSwitchButton` steps
// it on "Next Character". A stored value outside 0..3 (never written by the game) reads as 0, for
// showing and for stepping.
//
// A picker shows its body in one of two ways, or both:
//   - `bodies`: four objects, of which the chosen one is switched on and the others off (the menu's
//     display of the rider);
//   - `bodyTemplates`: the rider's model, the child named `model`, is made again from the chosen body's
//     template. The bodies share one skeleton, so the rider's animator finds the new bones by their
//     paths and goes on playing where it was; the rider's `Ragdoll` is built again on the new bones and
//     the `CrashHandler` given the new bodies and the new hands and feet, so a crash after a switch
//     throws the new body. A rider that has crashed keeps the body it fell with: the choice shows on
//     the next rider.
//
// The keys are read once per frame, by the first enabled picker to update, so that one press steps
// the choice once however many pickers there are.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace kt {

class GameObject;

class BodytypePicker : public Component {
public:
    static constexpr int kBodyCount = 4;
    static constexpr const char* kBodyKey = "Body";

    // The pickers enabled now, in the order they were enabled.
    static std::vector<BodytypePicker*> instances;

    std::vector<Ref<GameObject>> bodies;    // the four body objects; empty entries are skipped
    std::vector<std::string> bodyTemplates; // the four bodies' templates for `model`; empty: not used
    std::string model = "Model";            // the child of this object that is the body
    int modelBody = 0;                      // the body `model` is made of when this object is made

    BodytypePicker();

    // Steps the stored body forward (true) or back (false), wrapping, and refreshes every picker.
    static void SwitchBodies(bool next);
    // The stored body, 0 when none is stored or the value lies outside 0..3.
    static int StoredBody();

    // Shows the stored body.
    void UpdateBody();
    // The body shown now (by `model` where templates are set, else by `bodies`).
    int shownBody() const { return shown_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int shown_ = -1;

    // Replaces `model` by an instance of the template of body `body`; false when it cannot.
    bool ReplaceModel(int body);
};

} // namespace kt
