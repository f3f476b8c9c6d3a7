// The interface gallery's boards, shown one at a time: each board is an object (a canvas of
// examples); Page Down shows the next, Page Up the one before (developer keys, read from the keyboard
// directly), and the operations "Next", "Previous" and "Show" (an index) do the same from data. With
// `secondsPerBoard` above 0 the boards also move on by themselves, so a scripted run sees each of them
// for that long. The board shown first is `current`; an index outside the list wraps round.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kt {

class GameObject;

class GalleryBoards : public Component {
public:
    std::vector<Ref<GameObject>> boards;
    int current = 0;
    float secondsPerBoard = 0.0f;

    void Start() override;
    void Update() override;

    void Next();
    void Previous();
    void Show(int index);

private:
    double shownFor_ = 0.0;
};

} // namespace kt
