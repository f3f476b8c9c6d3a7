/*
 * Collects the replays of every scene in the build list and shows them a page at a time. Open
 * fills entries_ once, first_ marks where the visible page starts in it, and ShowRows rebuilds the
 * rows from the two, so whatever changes either must call ShowRows afterwards. A replay saved
 * while the page is open appears only after the next Open.
 */
#include "game/replay/ReplaysPage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Localization.h"
#include "engine/services/ReplayRequests.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdio>

namespace kt {

namespace {
std::string Tr(const char* key) { return Engine::Current().Service<Localization>().Get(key); }

// A best run carries no attempt number. An attempt 3 of 17.46 s reads scene, attempt text with
// "3", then "17.5 s".
std::string RowText(const ReplayEntry& e) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", e.seconds);
    std::string text = e.scene + "  ·  " +
                       (e.best ? Tr("viewer.best") : Tr("viewer.attempt") + " " + std::to_string(e.attempt)) +
                       "  ·  " + time;
    if (e.stale) text += "  ·  " + Tr("viewer.stale");
    return text;
}
} // namespace

void ReplaysPage::Start() {
    if (GameObject* p = page.Get()) p->SetActive(false);
    if (openOnStart) {
        // The flag is static and outlives the scene, so it is cleared on use; otherwise each later
        // load of the menu would open this page again.
        openOnStart = false;
        Open();
    }
}

void ReplaysPage::Update() {
    const GameObject* menu = menuPage.Get();
    if (GameObject* b = openButton.Get()) {
        // Polled each frame, so the button also goes away when something else hides the main page.
        const bool wanted = !open_ && menu && menu->activeSelf();
        if (b->activeSelf() != wanted) b->SetActive(wanted);
    }
}

void ReplaysPage::Open() {
    const ReplayRequests& requests = Engine::Current().Service<ReplayRequests>();
    // Without this, opening the page a second time would list each replay twice.
    entries_.clear();
    if (requests.available())
        for (const std::string& scene : Engine::Current().scenes().buildList())
            for (ReplayEntry& entry : ListReplays(requests.folder, scene, requests.isStale))
                entries_.push_back(std::move(entry));
    first_ = 0;
    open_ = true;
    if (GameObject* m = menuPage.Get()) m->SetActive(false);
    if (GameObject* p = page.Get()) p->SetActive(true);
    ShowRows();
}

// Leaves entries_ and the rows as they are; the next Open replaces them.
void ReplaysPage::Close() {
    // Every canvas hears Cancel: only an open page goes back.
    if (!open_) return;
    open_ = false;
    if (GameObject* p = page.Get()) p->SetActive(false);
    if (GameObject* m = menuPage.Get()) m->SetActive(true);
}

// With 15 entries first_ goes 0, 7, 14, and then 21 is past the end and wraps to 0.
void ReplaysPage::NextPage() {
    if (entries_.empty()) return;
    first_ += kRowsPerPage;
    if (first_ >= static_cast<int>(entries_.size())) first_ = 0;
    ShowRows();
}

// The row counts from the top of the visible page: row 2 of the second page is entry 7 + 2 = 9.
void ReplaysPage::Watch(int row) {
    const int index = first_ + row;
    ReplayRequests& requests = Engine::Current().Service<ReplayRequests>();
    if (index < 0 || index >= static_cast<int>(entries_.size()) || !requests.available()) return;
    requests.OpenFile(entries_[static_cast<size_t>(index)].path, entries_[static_cast<size_t>(index)].scene);
}

void ReplaysPage::ShowRows() {
    for (const Ref<GameObject>& row : rows_)
        if (GameObject* r = row.Get()) Destroy(r);
    rows_.clear();
    const int count = static_cast<int>(entries_.size());
    if (Text* t = emptyText.Get()) t->gameObject().SetActive(count == 0);
    if (Text* t = pageText.Get()) {
        // Rounds up: 14 entries make 2 pages, 15 make 3. A single page shows no number.
        const int pages = (count + kRowsPerPage - 1) / kRowsPerPage;
        t->SetText(pages > 1 ? std::to_string(first_ / kRowsPerPage + 1) + " / " + std::to_string(pages)
                             : "");
    }
    Transform* parent = list.Get();
    if (!parent) return;
    for (int i = 0; i < kRowsPerPage && first_ + i < count; ++i) {
        GameObject* row = Instantiate(rowTemplate, parent);
        if (!row) return;
        rows_.emplace_back(row);
        // Rows go downwards from the parent's anchor: 0, -84, -168 and so on.
        if (auto* rect = row->GetComponent<RectTransform>())
            rect->anchoredPosition = {0.0f, -kRowPitch * static_cast<float>(i)};
        // Each direct child with a Text gets the whole line, so a second text in the template
        // would repeat it.
        for (Transform* child : row->transform().children())
            if (auto* label = child->gameObject().GetComponent<Text>())
                label->SetText(RowText(entries_[static_cast<size_t>(first_ + i)]));
        if (auto* button = row->GetComponent<Button>()) {
            // Captures the row, not the entry. Watch adds first_ at the click, which fits because
            // the rows are rebuilt whenever first_ changes.
            button->onClick.AddListener(this, [this, i] { Watch(i); });
            // Keys and pads start on the first row.
            if (i == 0) button->Select();
        }
    }
}

KT_COMPONENT(ReplaysPage) {
    t.Field("page", &ReplaysPage::page);
    t.Field("menuPage", &ReplaysPage::menuPage);
    t.Field("openButton", &ReplaysPage::openButton);
    t.Field("list", &ReplaysPage::list);
    t.Field("emptyText", &ReplaysPage::emptyText);
    t.Field("pageText", &ReplaysPage::pageText);
    t.Field("rowTemplate", &ReplaysPage::rowTemplate);
    t.Operation("Open", &ReplaysPage::Open);
    t.Operation("Close", &ReplaysPage::Close);
    t.Operation("NextPage", &ReplaysPage::NextPage);
}

} // namespace kt
