// The main menu's replays page: each level's replays from the data folder, best run first, then the
// attempts newest first; stale ones are marked and still watchable.
//
// The page lives beside the menu's own pages: `openButton` shows while the menu's main page does and
// opens this one (hiding the main page); `Close` (its back button, Cancel) goes back. Rows are made
// from `rowTemplate` under `list` when the page opens, `kRowsPerPage` at a time (`NextPage` shows the
// next ones, round to the first); a row's click asks the program for the viewer on its file
// (ReplayRequests::OpenFile). Leaving the viewer loads the menu again with `openOnStart` set, which
// opens this page at its start. Where no viewer can be opened (headless runs, a ride script in the
// window) the page is there all the same and lists nothing, so a ride plays the same everywhere.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Template.h"
#include "game/replay/ReplayLibrary.h"

#include <vector>

namespace kt {

class GameObject;
class Text;
class Transform;

class ReplaysPage : public Component {
public:
    static constexpr int kRowsPerPage = 7;
    static constexpr float kRowPitch = 84.0f; // canvas units between rows

    Ref<GameObject> page;       // this page's object
    Ref<GameObject> menuPage;   // the main menu page it opens from and goes back to
    Ref<GameObject> openButton; // the main page's way here, shown with it
    Ref<Transform> list;        // the rows' parent
    Ref<Text> emptyText;        // shown when there is nothing to watch
    Ref<Text> pageText;         // "1 / 3"
    TemplateRef rowTemplate;    // a button with a "Label" text child

    // Set by the program when the viewer was left for the menu: the page opens at the menu's start.
    static inline bool openOnStart = false;

    void Start() override;
    void Update() override;
    void Open();
    void Close();
    void NextPage();
    // The row's replay, in the viewer (a row's click).
    void Watch(int row);

private:
    void ShowRows();

    std::vector<ReplayEntry> entries_;
    std::vector<Ref<GameObject>> rows_;
    int first_ = 0;
    bool open_ = false;
};

} // namespace kt
