// The main menu's achievements page: every achievement of the catalog (AchievementCatalog.h) in its
// order, with its name, description and locked or unlocked look (the unlock date, when the service
// keeps one), a bar for those that show progress, and the statistics: crashes, the longest grind and
// the best score of the longest-grind leaderboard, both in metres.
//
// The rows are built under `list` when the page object is first made active, `columns` across, in
// the catalog's order. Each time the page is shown it asks the user-statistics client for the current
// stats (and looks up the leaderboard and the player's best on it); the rows and values change when the
// replies arrive, at a frame's start. It only reads: it never sets a statistic or unlocks anything.
// Without an initialised client everything shows locked and `notice` says the statistics are not
// available. Texts follow the language while the page is shown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/LocalizedText.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kt {

class GameObject;
class RectTransform;
class Text;
class UiImage;
struct StatsReceived;

class AchievementsPage : public Component {
public:
    // The statistics and the leaderboard the page shows as values.
    static constexpr const char* kCrashes = "CRASHES";
    static constexpr const char* kGrind = "GRIND";
    static constexpr const char* kLeaderboard = "Longest Boardslide";

    Ref<RectTransform> list; // the rows' area; rows fill its width, from its top down
    Ref<Text> summary;       // "3 of 12 unlocked"
    Ref<Text> crashesValue;
    Ref<Text> grindValue;      // metres
    Ref<Text> boardslideValue; // the leaderboard's best, metres
    Ref<GameObject> notice;    // shown while the client is not initialised
    int columns = 2;           // 1..4
    float rowHeight = 112.0f;  // canvas units, 80..200
    float spacing = 10.0f;     // between rows and columns, canvas units, 0..50
    Color unlockedColor = Color::FromHex("#3A2E12F0").value();
    Color lockedColor = Color::FromHex("#161D29D9").value();
    Color unlockedAccent = Color::FromHex("#F0A81C").value();
    Color lockedAccent = Color::FromHex("#7D8A9C").value();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Asks for the current stats and the leaderboard's best again.
    void Refresh();

    // What a row shows now.
    struct RowState {
        bool unlocked = false;
        int64_t unlockTime = 0; // seconds since 1970; 0 when unknown
        float progress = 0.0f;  // the progress statistic's value
    };
    const RowState* StateOf(const std::string& id) const;
    // Whether the last stats reply has been read.
    bool received() const { return received_; }

private:
    struct Row {
        std::string id;
        Ref<UiImage> card, icon, barFill;
        Ref<Text> name, description, status, count;
        Ref<GameObject> bar;
    };

    void Build();
    void OnStatsReceived(const StatsReceived& stats);
    void ReadStats();
    void Show();

    std::vector<Row> rows_;
    std::map<std::string, RowState> states_;
    int crashes_ = 0;
    float grind_ = 0.0f;
    int bestScore_ = 0; // centimetres
    bool hasBest_ = false;
    bool received_ = false;
    bool built_ = false;
    LanguageFollower language_;
};

} // namespace kt
