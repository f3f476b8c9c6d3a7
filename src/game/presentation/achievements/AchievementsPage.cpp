/*
 * Builds one row per achievement of the catalog and fills the rows, a summary and three personal
 * figures from the statistics client. Build creates the elements once, and Show only repaints them
 * from values the page has cached. OnEnable shows what is known at once, then Refresh sends the
 * requests; the replies come back later through OnStatsReceived and the leaderboard callbacks,
 * which store their values and call Show again. A language change repaints through Show as well.
 * Rows and their states are joined by the achievement's id.
 */
#include "game/presentation/achievements/AchievementsPage.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/services/UserStats.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/presentation/achievements/AchievementCatalog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kt {

namespace {

// The row's inner layout, canvas units from its top-left corner: the icon on the left, then three
// lines (name, description, status or progress bar).
constexpr float kTextLeft = 100.0f;
// Left free between the text and the row's right edge.
constexpr float kTextRight = 18.0f;
constexpr float kBarWidth = 320.0f;

// Null until the service is initialised. Callers ask again on each use and in each callback,
// because the answer may differ by the time a reply arrives.
UserStats* Client() {
    UserStats& stats = EngineContext::Current().Service<UserStats>();
    return stats.Initialised() ? &stats : nullptr;
}

// Fills in every "{field}" of the text: "{value} m" with value "3.20" becomes "3.20 m". The search
// goes on behind the inserted value, so a value that itself contains the braced field cannot make
// it loop for ever.
std::string Replace(std::string text, const std::string& field, const std::string& value) {
    const std::string braced = "{" + field + "}";
    for (size_t at = text.find(braced); at != std::string::npos; at = text.find(braced, at + value.size()))
        text.replace(at, braced.size(), value);
    return text;
}

// Metres with two decimals and the language's decimal separator, in the language's unit text.
std::string Metres(const Localization& texts, double metres) {
    // 12.5 is printed as "12.50"; with "," as the separator it becomes "12,50" before it goes into
    // the unit text. The dot is replaced before that, so a dot in the unit text is left alone.
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", metres);
    std::string text = number;
    const std::string separator = texts.Get("achievements.decimal_separator");
    if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
    return Replace(texts.Get("achievements.metres"), "value", text);
}

// The player's own calendar date of an unlock.
std::string Date(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time that cannot be converted gives an empty date.
    if (!localtime_r(&time, &local)) return {};
    char text[16];
    // A four-digit year makes ten characters and the terminator, which fits the buffer of 16.
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

GameObject* Child(GameObject& parent, const std::string& name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

// An element anchored to its parent's top-left corner.
RectTransform* PlaceTopLeft(GameObject& object, glm::vec2 topLeft, glm::vec2 size) {
    auto* rect = object.AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.0f, 1.0f};
    rect->pivot = {0.0f, 1.0f};
    // Callers measure downwards from the top edge, while the anchored y grows upwards, hence the
    // sign.
    rect->anchoredPosition = {topLeft.x, -topLeft.y};
    rect->sizeDelta = size;
    return rect;
}

// A line of text from `top` down, between the icon and the row's right edge.
Text* Line(GameObject& row, const std::string& name, float top, float height, float fontSize,
           FontStyle style) {
    GameObject* object = Child(row, name);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.0f, 1.0f};
    rect->anchoredPosition = {kTextLeft, -top};
    // The anchors span the row's full width, so the width here is what is taken off it: a row 500
    // wide leaves 500 - 118 = 382 for the text.
    rect->sizeDelta = {-(kTextLeft + kTextRight), height};
    auto* text = object->AddComponent<Text>();
    text->fontSize = fontSize;
    text->fontStyle = style;
    text->alignment = TextAnchor::MiddleLeft;
    // A long text stays on its one line and may shrink to 70 % of its size instead, a name from 32
    // down to 22.4, so it does not run into the line below.
    text->wordWrap = false;
    text->bestFit = true;
    text->minFontSize = fontSize * 0.7f;
    text->raycastTarget = false;
    return text;
}

} // namespace

void AchievementsPage::Awake() {
    // The page listens while it lives; the client drops the listener once it is gone.
    UserStats& stats = EngineContext::Current().Service<UserStats>();
    // Bound to the page's life and not to OnEnable, so statistics that arrive while the page is
    // disabled are still taken in.
    stats.onStatsReceived.AddListener([self = Ref<AchievementsPage>(this)] { return self.IsAlive(); },
                                      [this](const StatsReceived& r) { OnStatsReceived(r); });
    Build();
}

void AchievementsPage::Build() {
    // Both Awake and OnEnable call this, so whichever comes first does the work; a second pass
    // would add every row again.
    if (built_) return;
    built_ = true;
    RectTransform* area = list.Get();
    if (!area) return;
    const auto& achievements = EngineContext::Current().Service<AchievementCatalog>().achievements();
    // At least one column, because the count divides below.
    const int across = std::clamp(columns, 1, 4);
    for (size_t i = 0; i < achievements.size(); ++i) {
        const AchievementCatalog::Achievement& a = achievements[i];
        const int column = static_cast<int>(i) % across;
        const int line = static_cast<int>(i) / across;
        GameObject* object = Child(area->gameObject(), a.id);
        auto* rect = object->AddComponent<RectTransform>();
        // Each column takes an equal share of the list's width through its anchors, so rows follow
        // the list when it is resized; column 1 of 2 spans 0.5 to 1.
        rect->anchorMin = {static_cast<float>(column) / across, 1.0f};
        rect->anchorMax = {static_cast<float>(column + 1) / across, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        rect->anchoredPosition = {0.0f, -line * (rowHeight + spacing)};
        rect->sizeDelta = {-spacing, rowHeight};

        Row row;
        row.id = a.id;
        auto* card = object->AddComponent<UiImage>();
        card->sprite = UiSprite::RoundedRect;
        card->cornerRadius = 14.0f;
        // No part of a row takes pointer presses; each image and text switches them off for
        // itself.
        card->raycastTarget = false;
        row.card = Ref<UiImage>(card);

        GameObject* iconObject = Child(*object, "Icon");
        auto* iconRect = iconObject->AddComponent<RectTransform>();
        // Anchored to the middle of the left edge, so the icon stays centred whatever rowHeight
        // is. It spans 22 to 82, clear of the text at 100.
        iconRect->anchorMin = iconRect->anchorMax = {0.0f, 0.5f};
        iconRect->pivot = {0.0f, 0.5f};
        iconRect->anchoredPosition = {22.0f, 0.0f};
        iconRect->sizeDelta = {60.0f, 60.0f};
        auto* icon = iconObject->AddComponent<UiImage>();
        icon->raycastTarget = false;
        row.icon = Ref<UiImage>(icon);

        // The three lines are 38, 32 and 26 high, 96 together, and are centred as a block: a row
        // of 120 starts them at 12. Changing the height of a line means changing this sum and the
        // offsets below.
        const float top = (rowHeight - 96.0f) / 2.0f;
        row.name = Ref<Text>(Line(*object, "Name", top, 38.0f, 32.0f, FontStyle::Bold));
        row.description =
            Ref<Text>(Line(*object, "Description", top + 38.0f, 32.0f, 25.0f, FontStyle::Normal));
        row.status = Ref<Text>(Line(*object, "Status", top + 70.0f, 26.0f, 22.0f, FontStyle::Normal));

        // Other rows keep empty references for the bar, its fill and the count, which Show skips.
        if (a.showsProgress()) {
            GameObject* bar = Child(*object, "Bar");
            // The bar shares the third line with the status text, 76 to 92 within its 70 to 96;
            // Show lets only one of the two be seen.
            PlaceTopLeft(*bar, {kTextLeft, top + 76.0f}, {kBarWidth, 16.0f});
            auto* back = bar->AddComponent<UiImage>();
            back->sprite = UiSprite::RoundedRect;
            back->cornerRadius = 8.0f;
            back->color = Color::FromHex("#0000008C").value();
            back->raycastTarget = false;
            GameObject* fillObject = Child(*bar, "Fill");
            auto* fillRect = fillObject->AddComponent<RectTransform>();
            // The fill covers the whole bar; the part that is seen comes from fillAmount, which
            // Show sets, and not from its width.
            fillRect->anchorMin = {0.0f, 0.0f};
            fillRect->anchorMax = {1.0f, 1.0f};
            fillRect->sizeDelta = {0.0f, 0.0f};
            auto* fill = fillObject->AddComponent<UiImage>();
            fill->sprite = UiSprite::RoundedRect;
            fill->cornerRadius = 8.0f;
            fill->fillMethod = UiImage::FillMethod::Horizontal;
            fill->raycastTarget = false;
            row.bar = Ref<GameObject>(bar);
            row.barFill = Ref<UiImage>(fill);

            GameObject* count = Child(*object, "Count");
            // Starts 16 units right of the bar, at 100 + 320 + 16 = 436.
            PlaceTopLeft(*count, {kTextLeft + kBarWidth + 16.0f, top + 70.0f}, {220.0f, 26.0f});
            auto* countText = count->AddComponent<Text>();
            countText->fontSize = 22.0f;
            countText->alignment = TextAnchor::MiddleLeft;
            countText->wordWrap = false;
            countText->raycastTarget = false;
            row.count = Ref<Text>(countText);
        }
        rows_.push_back(std::move(row));
        // Starts out locked or not as a default RowState says, until ReadStats fills it, so Show
        // has an entry for each row from the start.
        states_.emplace(a.id, RowState{});
    }
}

void AchievementsPage::OnEnable() {
    Build();
    Ref<AchievementsPage> self(this);
    // The callback keeps a reference it must resolve first, so a language change after the page is
    // gone does nothing.
    language_.Follow([self] {
        if (AchievementsPage* page = self.Get()) page->Show();
    });
    // Paints the last known values without waiting for replies, and picks up a language change
    // made while the page was disabled.
    Show();
    Refresh();
}

void AchievementsPage::OnDisable() { language_.Stop(); }

// Asks for the statistics and the best score. The first answer arrives through the listener set in
// Awake; the second takes two steps, because the download needs the leaderboard that the search
// finds. Without an initialised client nothing is asked, and the page keeps what it shows.
void AchievementsPage::Refresh() {
    UserStats* stats = Client();
    if (!stats) return;
    stats->RequestCurrentStats();
    Ref<AchievementsPage> self(this);
    stats->FindLeaderboard(kLeaderboard, [self](const LeaderboardFound& board, bool ioFailure) {
        UserStats* client = Client();
        // The reply may come after the page or the client has gone, so both are looked up anew. On
        // any failure the earlier best score stays.
        if (ioFailure || !board.found || !client || !self.Get()) return;
        client->DownloadBestScore(board.leaderboard,
                                  [self](const LeaderboardBestDownloaded& best, bool failed) {
                                      AchievementsPage* page = self.Get();
                                      if (!page || failed) return;
                                      // A successful answer without an entry clears the flag, and
                                      // Show then says there is no record.
                                      page->hasBest_ = best.found;
                                      page->bestScore_ = best.score;
                                      page->Show();
                                  });
    });
}

// The event serves only as a signal; the values are read from the client. They are read before
// `received_` is set, since that flag makes Show print the figures in place of "-".
void AchievementsPage::OnStatsReceived(const StatsReceived&) {
    if (!Client()) return;
    ReadStats();
    received_ = true;
    Show();
}

void AchievementsPage::ReadStats() {
    // Needs an initialised client, as it dereferences without a test; OnStatsReceived has checked
    // just before.
    UserStats& stats = *Client();
    const AchievementCatalog& catalog = EngineContext::Current().Service<AchievementCatalog>();
    stats.GetStat(kCrashes, crashes_);
    stats.GetStat(kGrind, grind_);
    for (const AchievementCatalog::Achievement& a : catalog.achievements()) {
        RowState& state = states_[a.id];
        stats.GetAchievementAndUnlockTime(a.id, state.unlocked, state.unlockTime);
        // Cleared first, so no figure from an earlier read is carried over.
        state.progress = 0.0f;
        if (!a.showsProgress()) continue;
        const AchievementCatalog::Statistic* statistic = catalog.FindStatistic(a.progressStatistic);
        // The type of the variable passed picks the GetStat overload, so the declared type has to
        // choose the branch. A statistic the catalog does not list is read as an integer.
        if (statistic && statistic->type == AchievementCatalog::StatType::Float) {
            stats.GetStat(a.progressStatistic, state.progress);
        } else {
            int value = 0;
            stats.GetStat(a.progressStatistic, value);
            state.progress = static_cast<float>(value);
        }
    }
}

// Repaints everything from the rows, the cached states and the current language. It asks the
// client for no values, only whether it is there, so it can be called at any time after a change.
void AchievementsPage::Show() {
    const Localization& texts = CurrentLocalization();
    const AchievementCatalog& catalog = EngineContext::Current().Service<AchievementCatalog>();
    const bool available = Client() != nullptr;
    // Tells the player when the statistics service is not available; the rows below are painted
    // all the same.
    if (GameObject* n = notice.Get()) n->SetActive(!available);

    int unlocked = 0;
    for (const Row& row : rows_) {
        const AchievementCatalog::Achievement* a = catalog.FindAchievement(row.id);
        if (!a) continue;
        const RowState& state = states_[row.id];
        // Counted while painting, for the summary line further down.
        unlocked += state.unlocked ? 1 : 0;
        const Color accent = state.unlocked ? unlockedAccent : lockedAccent;
        if (UiImage* card = row.card.Get()) card->color = state.unlocked ? unlockedColor : lockedColor;
        if (UiImage* icon = row.icon.Get()) {
            icon->sprite = state.unlocked ? UiSprite::Star : UiSprite::Lock;
            icon->color = accent;
        }
        if (Text* name = row.name.Get()) {
            name->text = texts.Get(a->NameKey());
            name->color = state.unlocked ? Color::White : Color::FromHex("#C4CCD8").value();
        }
        if (Text* description = row.description.Get()) {
            description->text = texts.Get(a->DescriptionKey());
            description->color =
                state.unlocked ? Color::FromHex("#F2E6CC").value() : Color::FromHex("#9AA6B6").value();
        }
        // A locked achievement with progress shows its bar; otherwise the status line.
        const bool barShown = a->showsProgress() && !state.unlocked;
        if (GameObject* bar = row.bar.Get()) bar->SetActive(barShown);
        if (Text* count = row.count.Get()) {
            count->gameObject().SetActive(barShown);
            // The figure is capped and loses its fraction: 137 of 100 reads "100 / 100", and 37.8
            // reads "37 / 100".
            count->text = AchievementCatalog::ProgressText(
                static_cast<int>(std::min<float>(state.progress, a->progressMax)), a->progressMax);
            count->color = lockedAccent;
        }
        if (UiImage* fill = row.barFill.Get()) {
            // 37 of 100 fills 0.37 of the bar; a maximum of 0 is never divided by and leaves it
            // empty.
            fill->fillAmount =
                a->progressMax > 0 ? std::clamp(state.progress / a->progressMax, 0.0f, 1.0f) : 0.0f;
            fill->color = unlockedAccent;
        }
        if (Text* status = row.status.Get()) {
            status->gameObject().SetActive(!barShown);
            // An unlock with no recorded time falls through to the plain text, so no date from a
            // time of 0 is shown.
            if (!state.unlocked)
                status->text = texts.Get("achievements.locked");
            else if (state.unlockTime > 0)
                status->text = Replace(texts.Get("achievements.unlocked_on"), "date", Date(state.unlockTime));
            else
                status->text = texts.Get("achievements.unlocked");
            status->color = accent;
        }
    }
    // The inner call fills in the unlocked count and the outer one the total, so a translation may
    // place the two in either order.
    if (Text* s = summary.Get())
        s->text = Replace(Replace(texts.Get("achievements.count"), "unlocked", std::to_string(unlocked)),
                          "total", std::to_string(rows_.size()));
    const std::string none = "-";
    // A dash until the first statistics arrive, so that a 0 on the page is a figure that was read.
    if (Text* t = crashesValue.Get()) t->text = received_ ? std::to_string(crashes_) : none;
    if (Text* t = grindValue.Get()) t->text = received_ ? Metres(texts, grind_) : none;
    if (Text* t = boardslideValue.Get())
        t->text = hasBest_ ? Metres(texts, bestScore_ / 100.0) : texts.Get("achievements.no_record");
}

// Null for an id without a state; the lookup uses find, so asking does not add an entry.
const AchievementsPage::RowState* AchievementsPage::StateOf(const std::string& id) const {
    const auto it = states_.find(id);
    return it == states_.end() ? nullptr : &it->second;
}

KT_COMPONENT(AchievementsPage) {
    t.Field("list", &AchievementsPage::list);
    t.Field("summary", &AchievementsPage::summary);
    t.Field("crashesValue", &AchievementsPage::crashesValue);
    t.Field("grindValue", &AchievementsPage::grindValue);
    t.Field("boardslideValue", &AchievementsPage::boardslideValue);
    t.Field("notice", &AchievementsPage::notice);
    // The same limits as the clamp in Build, which still guards values set by other means.
    t.Field("columns", &AchievementsPage::columns).Range(1.0, 4.0);
    t.Field("rowHeight", &AchievementsPage::rowHeight).Range(80.0, 200.0);
    t.Field("spacing", &AchievementsPage::spacing).Range(0.0, 50.0);
    t.Field("unlockedColor", &AchievementsPage::unlockedColor);
    t.Field("lockedColor", &AchievementsPage::lockedColor);
    t.Field("unlockedAccent", &AchievementsPage::unlockedAccent);
    t.Field("lockedAccent", &AchievementsPage::lockedAccent);
    t.Operation("Refresh", &AchievementsPage::Refresh);
}

} // namespace kt
