/*
 * Looks up tricks by input direction and registers the trick records and their asset folder for
 * reflection. Both public lookups pass their own list to one shared linear search, which hands
 * back a pointer into that list instead of a copy.
 */
#include "game/skater/TrickSet.h"

#include "engine/scene/Reflect.h"

namespace kt {

namespace {
template <class Trick>
bool FindByCue(const std::vector<Trick>& list, PlayerMainController::EightAxisDir key,
               const Trick*& selected) {
    for (const Trick& trick : list)
        if (trick.inputCue == key) {
            // Points at the element inside the vector, so it stays valid only while the set lives
            // and its list is not resized.
            selected = &trick;
            return true;
        }
    // Clears what the caller held before, so a failed switch cannot leave the previous trick
    // selected.
    selected = nullptr;
    return false;
}
} // namespace

bool TrickSet::GetAerialTrick(PlayerMainController::EightAxisDir key, const Aerial*& selectedTrick) const {
    return FindByCue(tricks, key, selectedTrick);
}

bool TrickSet::GetGrindTrick(PlayerMainController::EightAxisDir key, const Grind*& selectedTrick) const {
    return FindByCue(grinds, key, selectedTrick);
}

KT_RECORD(Aerial) {
    t.Field("name", &Aerial::name);
    t.Field("inputCue", &Aerial::inputCue);
    t.Field("regularAnimation", &Aerial::regularAnimation);
    t.Field("fakieAnimation", &Aerial::fakieAnimation);
}

KT_RECORD(Grind) {
    t.Field("name", &Grind::name);
    t.Field("inputCue", &Grind::inputCue);
    t.Field("regularAnimation", &Grind::regularAnimation);
    t.Field("fakieAnimation", &Grind::fakieAnimation);
    t.Field("boardAlignment", &Grind::boardAlignment);
}

KT_RECORD(TrickSet) {
    t.Field("tricks", &TrickSet::tricks);
    t.Field("grinds", &TrickSet::grinds);
}

KT_ASSET_FOLDER(TrickSet, "tricks")

} // namespace kt
