/*
 * Keeps one entry of a list selected and drives that entry's events and the indicator from it.
 * OnEnable reads the tutorial state and selects entry 0; after that SelectLevel, Highlight and
 * ApplyIndexInput move `index`. Public calls that take an entry number pass it through Refuse
 * first, and ItemAt then turns the number into an item or null. MoveIndicator compares `lastIndex`
 * with `index`, so both must be up to date before it runs.
 */
#include "game/flow/MenuSelector.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/MenuItem.h"
#include "game/flow/SelectionIndicator.h"

#include <cstdlib>

namespace kt {

void MenuSelector::OnEnable() {
    const SettingsStore& settings = Engine::Current().settings();
    // Either key is enough, so the second is read only when the first is 0. The result overwrites
    // whatever value data gave the field.
    if (settings.GetInt("TutController", 0) != 0) {
        tutorialCompleted = true;
    } else {
        tutorialCompleted = settings.GetInt("TutKeyboard", 0) != 0;
        if (!tutorialCompleted && setTutorialLock)
            for (size_t entry = 1; entry < items.size(); ++entry)
                if (MenuItem* item = items[entry].Get()) item->Lock();
    }
    // ForceSelect raises the event and places the indicator but does not store the selection, so
    // `index` is set here. With an empty list the call only logs a refusal.
    index = 0;
    ForceSelect(0);
}

void MenuSelector::OnDisable() {
    // ItemAt covers an empty list and an `index` that data set out of range.
    if (MenuItem* item = ItemAt(index)) item->ToggleToDisable();
}

void MenuSelector::ForceSelect(int selectionIndex) {
    if (Refuse("ForceSelect", selectionIndex)) return;
    MenuItem* item = ItemAt(selectionIndex);
    if (!item) return;
    item->Select();
    if (SelectionIndicator* indicator = selectionIndicator.Get())
        indicator->SetTargetImmediate(&item->transform());
}

void MenuSelector::SelectLevel(int levelNo) {
    // An entry outside the list is refused before anything changes, rather than read out of range.
    if (Refuse("SelectLevel", levelNo)) return;
    index = levelNo;
    // Uses the flag as read at the last enable. Entry 2 with the lock on and the tutorial open
    // only logs; entry 0 is applied in any case.
    if (!tutorialCompleted && levelNo != 0 && setTutorialLock)
        Log::Developer(LogLevel::Info, "Play Tutorial First");
    else if (MenuItem* item = ItemAt(levelNo))
        item->Apply();
    // Runs for a locked entry as well, so the highlight events are raised whether or not the entry
    // was applied.
    ApplyIndexInput();
}

void MenuSelector::ApplyIndexInput() {
    const int count = static_cast<int>(items.size());
    if (count == 0) return; // nothing to step over
    const int previous = index;
    index += indexInput;
    lastIndex = previous;
    // With 4 entries, a step of -1 from 0 gives -1 and lands on 3; a step of 1 from 3 gives 4 and
    // lands on 0. A larger overshoot also lands on the end entry, not on a remainder.
    if (index < 0) index = count - 1;
    if (index > count - 1) index = 0;
    // The old index may lie outside the list (data set it so): then there is no entry to deselect.
    if (MenuItem* item = ItemAt(previous)) item->Deselect();
    if (MenuItem* item = ItemAt(index)) item->Select();
    MoveIndicator();
}

void MenuSelector::Highlight(int entry) {
    if (Refuse("Highlight", entry)) return;
    // The entry already selected (the list's own start, or the click that applied it) is no move.
    if (entry == index) return;
    // Must be saved before `index` changes: it names the entry to deselect and gives MoveIndicator
    // the distance.
    lastIndex = index;
    index = entry;
    if (MenuItem* item = ItemAt(lastIndex)) item->Deselect();
    if (MenuItem* item = ItemAt(index)) item->Select();
    MoveIndicator();
}

void MenuSelector::MoveIndicator() {
    SelectionIndicator* indicator = selectionIndicator.Get();
    MenuItem* item = ItemAt(index);
    if (!indicator || !item) return;
    // One entry on glides; a wrap or a jump would sweep across the list, so it snaps instead.
    if (std::abs(lastIndex - index) > 1)
        indicator->SetTargetImmediate(&item->transform());
    else
        indicator->SetTarget(&item->transform());
}

// Null means either a number outside the list or a slot whose reference is empty, so callers test
// the result even after Refuse has passed.
MenuItem* MenuSelector::ItemAt(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<size_t>(entry)].Get();
}

// True tells the caller to stop. Only the range is checked, not whether the slot holds an item.
bool MenuSelector::Refuse(const char* operation, int entry) const {
    const int count = static_cast<int>(items.size());
    if (entry >= 0 && entry < count) return false;
    if (count == 0)
        Log::Warning("MenuSelector on '", gameObject().name(), "': ", operation, "(", entry,
                     ") refused: the list has no entries");
    else
        Log::Warning("MenuSelector on '", gameObject().name(), "': ", operation, "(", entry,
                     ") refused: the entries are 0 to ", count - 1);
    return true;
}

KT_COMPONENT(MenuSelector) {
    t.Field("selectionIndicator", &MenuSelector::selectionIndicator);
    t.Field("items", &MenuSelector::items);
    t.Field("setTutorialLock", &MenuSelector::setTutorialLock);
    t.Field("index", &MenuSelector::index);
    t.Field("lastIndex", &MenuSelector::lastIndex);
    t.Field("indexInput", &MenuSelector::indexInput);
    t.Field("tutorialCompleted", &MenuSelector::tutorialCompleted);
    t.Operation("ForceSelect", &MenuSelector::ForceSelect);
    t.Operation("SelectLevel", &MenuSelector::SelectLevel);
    t.Operation("ApplyIndexInput", &MenuSelector::ApplyIndexInput);
    t.Operation("Highlight", &MenuSelector::Highlight);
}

} // namespace kt
