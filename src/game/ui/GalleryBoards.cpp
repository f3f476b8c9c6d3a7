/*
 * Keeps one board of a list active. Keys, timer and data operations all end in Show, which wraps
 * the index, restarts the timer and switches the objects.
 */
#include "game/ui/GalleryBoards.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace kt {

void GalleryBoards::Start() { Show(current); }

void GalleryBoards::Update() {
    // A key press returns before the timer is advanced, so one frame moves by at most one board.
    if (Input::GetKeyDown(Key::PageDown)) return Next();
    if (Input::GetKeyDown(Key::PageUp)) return Previous();
    shownFor_ += Time::deltaTime();
    if (secondsPerBoard > 0.0f && shownFor_ >= secondsPerBoard) Next();
}

void GalleryBoards::Next() { Show(current + 1); }
void GalleryBoards::Previous() { Show(current - 1); }

void GalleryBoards::Show(int index) {
    const int count = static_cast<int>(boards.size());
    if (count == 0) return;
    // A C++ remainder keeps the dividend's sign, hence the added count: with 4 boards, -1 gives
    // -1, then 3, while 4 gives 0.
    current = ((index % count) + count) % count;
    shownFor_ = 0.0;
    // The others first, so that the board shown never shares a frame with another.
    for (int i = 0; i < count; ++i)
        if (GameObject* board = boards[static_cast<size_t>(i)].Get(); board && i != current)
            board->SetActive(false);
    if (GameObject* board = boards[static_cast<size_t>(current)].Get()) board->SetActive(true);
}

KT_COMPONENT(GalleryBoards) {
    t.Field("boards", &GalleryBoards::boards);
    t.Field("current", &GalleryBoards::current);
    t.Field("secondsPerBoard", &GalleryBoards::secondsPerBoard);
    t.Operation("Next", &GalleryBoards::Next);
    t.Operation("Previous", &GalleryBoards::Previous);
    t.Operation("Show", &GalleryBoards::Show);
}

} // namespace kt
