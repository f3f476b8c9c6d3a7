// A selectable list of menu entries: the level selection's tutorial (entry 0) and levels (1..), with
// a highlight that moves to the chosen entry and a lock that keeps the levels closed until the
// tutorial has been completed.
//
// When enabled: the tutorial counts as completed when "TutController" or "TutKeyboard" is non-zero in
// the settings store (either will do, whatever device is in use); if it is not and `setTutorialLock`
// is set, every entry from 1 on shows its lock. Then entry 0 is selected and the indicator snaps to it.
// So completing the tutorial opens the list the next time it is enabled; locks never go while it stays
// enabled.
//
// `SelectLevel(k)` (an entry's control, when clicked or submitted) makes k the selected entry and
// applies it, unless it is locked: then the log says "Play Tutorial First" and nothing is applied, but
// the highlight still moves there. `Highlight(k)` moves the highlight without applying: the entries'
// controls call it when the interface selects them (keyboard, pad, or a pointer), so the highlight
// follows the interface's own navigation. A move of one entry glides the indicator; a jump or a wrap
// snaps it. An entry number outside the list is refused with a warning naming the list, never read.
// When the list is disabled, its selected entry raises OnObjDisable. It reads no input itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kt {

class MenuItem;
class SelectionIndicator;

class MenuSelector : public Component {
public:
    Ref<SelectionIndicator> selectionIndicator;
    std::vector<Ref<MenuItem>> items; // in display order: 0 the tutorial, 1.. the levels
    bool setTutorialLock = false;     // lock entries 1.. until the tutorial is completed
    int index = 0;                    // selected entry
    int lastIndex = 0;                // entry selected before the last move
    int indexInput = 0;               // step of ApplyIndexInput; nothing sets it
    bool tutorialCompleted = false;   // evaluated when the list is enabled

    void OnEnable() override;
    void OnDisable() override;

    // Raises entry k's OnSelect and snaps the indicator onto it.
    void ForceSelect(int selectionIndex);
    // Selects entry `levelNo`, applies it unless it is locked, then ApplyIndexInput.
    void SelectLevel(int levelNo);
    // Steps `index` by `indexInput`, wrapping at both ends; the old entry is deselected and the new
    // one selected (so with a step of 0 the same entry gets OnDeselect, then OnSelect).
    void ApplyIndexInput();
    // Moves the highlight to `entry` (the old entry deselected, the new one selected), applying
    // nothing.
    void Highlight(int entry);

private:
    MenuItem* ItemAt(int entry) const;
    bool Refuse(const char* operation, int entry) const;
    void MoveIndicator();
};

} // namespace kt
