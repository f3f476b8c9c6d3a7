// The game's achievements, statistics and leaderboards as data (content/achievements.json): what the
// user-statistics service is told to keep when it is opened, and what the achievements page lists.
//
//   {"statistics":   [{"name": "CRASHES", "type": "int"}, {"name": "GRIND", "type": "float", "unit": "m"}],
//    "leaderboards": [{"name": "Longest Boardslide", "unit": "cm"}],
//    "achievements": [{"id": "AIR_360", "order": 1},
//                     {"id": "LOOK_NOHANDS", "order": 12, "progress": {"statistic": "CRASHES", "max": 100}}]}
//
// An achievement's name and description are the texts "achievement.<id>.name" and
// "achievement.<id>.description" of the language tables; `order` places it on the page (each order
// once); `progress` shows a statistic of the achievement's as a bar out of `max`. A file that breaks any
// of this is refused whole, with the first problem as "FILE:LINE: PLACE: problem".
//
// As an engine service (`Service<AchievementCatalog>()`) it reads the content's file on first use and
// keeps the result; the runners check `status()` at their start with the rest of the content.
#pragma once

#include "engine/core/Result.h"
#include "engine/services/LocalStatsService.h"

#include <string>
#include <string_view>
#include <vector>

namespace kt {

class EngineContext;
class JsonSource;

class AchievementCatalog {
public:
    static constexpr const char* kFile = "achievements.json";

    using StatType = LocalStatsService::StatType;
    struct Statistic {
        std::string name;
        StatType type = StatType::Int;
        std::string unit; // "" for a count
    };
    struct Leaderboard {
        std::string name;
        std::string unit;
    };
    struct Achievement {
        std::string id;
        int order = 0;
        std::string progressStatistic; // "" when no progress is shown
        int progressMax = 0;

        bool showsProgress() const { return !progressStatistic.empty(); }
        std::string NameKey() const { return NameKeyOf(id); }
        std::string DescriptionKey() const { return DescriptionKeyOf(id); }
    };

    // The locale keys of an achievement's texts, and a progress figure as it is shown ("37 / 100").
    static std::string NameKeyOf(const std::string& id) { return "achievement." + id + ".name"; }
    static std::string DescriptionKeyOf(const std::string& id) {
        return "achievement." + id + ".description";
    }
    static std::string ProgressText(int current, int maximum) {
        return std::to_string(current) + " / " + std::to_string(maximum);
    }

    AchievementCatalog() = default;
    // As an engine service: reads the content's achievements.json.
    explicit AchievementCatalog(EngineContext& engine);

    static Result<AchievementCatalog> Parse(const JsonSource& source);
    static Result<AchievementCatalog> Load(const std::string& path, const std::string& displayName);

    // Whether the content's file loaded (the service); a refused file leaves the catalog empty.
    const Status& status() const { return status_; }

    // In page order.
    const std::vector<Achievement>& achievements() const { return achievements_; }
    const std::vector<Statistic>& statistics() const { return statistics_; }
    const std::vector<Leaderboard>& leaderboards() const { return leaderboards_; }
    const Achievement* FindAchievement(std::string_view id) const;
    const Statistic* FindStatistic(std::string_view name) const;

    // What the local service keeps.
    LocalStatsService::Declaration Declaration() const;

private:
    std::vector<Achievement> achievements_;
    std::vector<Statistic> statistics_;
    std::vector<Leaderboard> leaderboards_;
    Status status_ = Success();
};

} // namespace kt
