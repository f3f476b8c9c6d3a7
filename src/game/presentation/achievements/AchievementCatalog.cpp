/*
 * Loads the declared statistics, leaderboards and achievements from a JSON file, checks them
 * strictly and answers lookups on the result. The constructor resolves the content path and goes
 * through Load and Parse, where a Reader walks the three lists and stops at the first problem.
 * Statistics are read before achievements, because an achievement's progress must name a declared
 * statistic. A failed load does not escape the constructor: the error is kept in status_ and the
 * lists stay as they were initialised. After a good load, Declaration turns the lists into the
 * form the local stats service takes.
 */
#include "game/presentation/achievements/AchievementCatalog.h"

#include "engine/core/EngineContext.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/JsonSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>

namespace kt {

namespace {

// Ids go into text keys and are names on the store's side: letters, digits and underscores only.
bool IsPlainId(const std::string& id) {
    // Explicit ASCII ranges keep the answer independent of the locale: "grind_50" passes,
    // "grind-50" and accented letters don't. An empty id would pass here, so the caller runs
    // UniqueName first.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A progress maximum past this would never be reached by a player.
const FieldRange kProgressMax{1.0, 1000000.0, ""};
const FieldRange kOrder{1.0, 1000000.0, ""};

// One pass over a parsed document. The list methods return false as soon as a check fails, and
// each caller passes that straight up, so the error left in r_ belongs to the check that stopped
// the read.
class Reader {
public:
    explicit Reader(const JsonSource& source) : r_(source) {}

    // False with the first problem in error().
    bool Read(std::vector<AchievementCatalog::Statistic>& stats,
              std::vector<AchievementCatalog::Leaderboard>& boards,
              std::vector<AchievementCatalog::Achievement>& achievements) {
        const Json& root = r_.source().root();
        if (!r_.Object(root, {"statistics", "leaderboards", "achievements"})) return false;
        // All three keys must be present, even if a list is empty. The root is const, and indexing
        // a const JSON object with a missing key is undefined, so this has to come before the
        // lookups below.
        for (const char* key : {"statistics", "leaderboards", "achievements"})
            if (!r_.Required(root, key)) return false;
        // The order matters: && runs left to right, so `stats` is complete by the time
        // Achievements checks progress against it.
        return Statistics(root["statistics"], stats) && Leaderboards(root["leaderboards"], boards) &&
               Achievements(root["achievements"], stats, achievements);
    }
    LoadError Error() const { return r_.Error(); }

private:
    // A name that is not empty and not taken by an earlier entry of the same list.
    template <class Entry, class NameOf>
    bool UniqueName(const Json& value, std::string& out, const std::vector<Entry>& earlier, NameOf nameOf) {
        if (!r_.Name(value, out)) return false;
        // The entry being read isn't in `earlier` yet, so it can't clash with itself. The
        // comparison is exact: "Score" and "score" are two names.
        for (const Entry& e : earlier)
            if (nameOf(e) == out) return r_.Fail("'" + out + "' is declared twice");
        return true;
    }

    bool Statistics(const Json& list, std::vector<AchievementCatalog::Statistic>& out) {
        FieldReader::Scope at(r_, "statistics", "");
        if (!r_.List(list)) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope entry(r_, std::to_string(i), "");
            FieldReader::Subject subject(r_, "statistic " + std::to_string(i));
            const Json& j = list[i];
            if (!r_.Object(j, {"name", "type", "unit"}) || !r_.Required(j, "name") || !r_.Required(j, "type"))
                return false;
            // Built apart and appended at the end of the loop body, so a half-read entry never
            // reaches the list.
            AchievementCatalog::Statistic s;
            {
                FieldReader::Scope field(r_, "name", "");
                if (!UniqueName(j["name"], s.name, out, [](const auto& e) { return e.name; })) return false;
            }
            // From here the name is known to be valid and unique, so messages can use it instead
            // of the index.
            FieldReader::Subject named(r_, "statistic '" + s.name + "'");
            {
                FieldReader::Scope field(r_, "type", "");
                FieldReader::Subject fieldSubject(r_, "statistic '" + s.name + "' field 'type'");
                std::string type;
                if (!r_.String(j["type"], type)) return false;
                if (type == "int")
                    s.type = AchievementCatalog::StatType::Int;
                else if (type == "float")
                    s.type = AchievementCatalog::StatType::Float;
                else
                    return r_.Fail("expected \"int\" or \"float\", got \"" + type + "\"");
            }
            // Optional: without the key, `unit` keeps its default. A present one must still be a
            // string.
            if (j.contains("unit")) {
                FieldReader::Scope field(r_, "unit", "");
                if (!r_.String(j["unit"], s.unit)) return false;
            }
            out.push_back(std::move(s));
        }
        return true;
    }

    bool Leaderboards(const Json& list, std::vector<AchievementCatalog::Leaderboard>& out) {
        FieldReader::Scope at(r_, "leaderboards", "");
        if (!r_.List(list)) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope entry(r_, std::to_string(i), "");
            FieldReader::Subject subject(r_, "leaderboard " + std::to_string(i));
            const Json& j = list[i];
            if (!r_.Object(j, {"name", "unit"}) || !r_.Required(j, "name")) return false;
            AchievementCatalog::Leaderboard b;
            {
                FieldReader::Scope field(r_, "name", "");
                if (!UniqueName(j["name"], b.name, out, [](const auto& e) { return e.name; })) return false;
            }
            if (j.contains("unit")) {
                FieldReader::Scope field(r_, "unit", "");
                FieldReader::Subject named(r_, "leaderboard '" + b.name + "' field 'unit'");
                if (!r_.String(j["unit"], b.unit)) return false;
            }
            out.push_back(std::move(b));
        }
        return true;
    }

    bool Achievements(const Json& list, const std::vector<AchievementCatalog::Statistic>& stats,
                      std::vector<AchievementCatalog::Achievement>& out) {
        FieldReader::Scope at(r_, "achievements", "");
        if (!r_.List(list)) return false;
        // An empty achievements list is an error, whereas empty statistics or leaderboards are
        // accepted.
        if (list.empty()) return r_.Fail("no achievements");
        // Order to id, so that a clash can name the achievement that already holds the number.
        std::map<int, std::string> orders;
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope entry(r_, std::to_string(i), "");
            FieldReader::Subject subject(r_, "achievement " + std::to_string(i));
            const Json& j = list[i];
            if (!r_.Object(j, {"id", "order", "progress"}) || !r_.Required(j, "id") ||
                !r_.Required(j, "order"))
                return false;
            AchievementCatalog::Achievement a;
            {
                FieldReader::Scope field(r_, "id", "");
                if (!UniqueName(j["id"], a.id, out, [](const auto& e) { return e.id; })) return false;
                // Checked after UniqueName, so the message always has a non-empty id to quote.
                if (!IsPlainId(a.id))
                    return r_.Fail("id '" + a.id + "' may hold only letters, digits and underscores");
            }
            const std::string name = "achievement '" + a.id + "'";
            {
                FieldReader::Scope field(r_, "order", "");
                FieldReader::Subject named(r_, name + " field 'order'");
                if (!r_.Int(j["order"], a.order, &kOrder)) return false;
                // If "first_jump" and "big_air" both give order 3, the second one read fails and
                // the message names the first.
                if (const auto taken = orders.find(a.order); taken != orders.end())
                    return r_.Fail("order " + std::to_string(a.order) + " is also that of '" + taken->second +
                                   "'");
                orders.emplace(a.order, a.id);
            }
            // Without "progress", the entry's progress fields keep their defaults.
            if (j.contains("progress") && !Progress(j["progress"], name, stats, a)) return false;
            out.push_back(std::move(a));
        }
        // The list leaves in ascending order whatever the file's sequence: orders 3, 1, 2 come out
        // as 1, 2, 3. No two are equal by now, so the result is fully determined.
        std::stable_sort(out.begin(), out.end(),
                         [](const auto& x, const auto& y) { return x.order < y.order; });
        return true;
    }

    bool Progress(const Json& j, const std::string& name,
                  const std::vector<AchievementCatalog::Statistic>& stats,
                  AchievementCatalog::Achievement& a) {
        FieldReader::Scope at(r_, "progress", "");
        FieldReader::Subject subject(r_, name + " field 'progress'");
        if (!r_.Object(j, {"statistic", "max"}) || !r_.Required(j, "statistic") || !r_.Required(j, "max"))
            return false;
        {
            FieldReader::Scope field(r_, "statistic", "");
            FieldReader::Subject named(r_, name + " field 'progress.statistic'");
            if (!r_.Name(j["statistic"], a.progressStatistic)) return false;
            // A misspelt statistic fails at load here instead of leaving progress tied to a name
            // that doesn't exist.
            const bool declared = std::any_of(stats.begin(), stats.end(),
                                              [&](const auto& s) { return s.name == a.progressStatistic; });
            if (!declared) return r_.Fail("no statistic named '" + a.progressStatistic + "' is declared");
        }
        FieldReader::Scope field(r_, "max", "");
        FieldReader::Subject named(r_, name + " field 'progress.max'");
        // Read as a whole number from 1 to 1000000, also when the statistic it refers to is a
        // float.
        return r_.Int(j["max"], a.progressMax, &kProgressMax);
    }

    FieldReader r_;
};

} // namespace

AchievementCatalog::AchievementCatalog(EngineContext& engine) {
    // Selects the overload of exists() that doesn't throw. If the check itself fails it returns
    // false, which is reported as a missing file.
    std::error_code ignored;
    const std::string path = engine.ContentPath(kFile);
    Result<AchievementCatalog> loaded =
        std::filesystem::exists(path, ignored)
            ? Load(path, engine.ContentDisplayPath(kFile))
            : Result<AchievementCatalog>(LoadError{engine.ContentDisplayPath(kFile) + ": no such file"});
    // Replaces the whole object, status_ included, with the loaded catalog.
    if (loaded)
        *this = std::move(loaded).value();
    else
        status_ = loaded.error();
}

// Fills a local catalog, so entries read before a failure are dropped with it and the caller gets
// either a complete catalog or an error.
Result<AchievementCatalog> AchievementCatalog::Parse(const JsonSource& source) {
    AchievementCatalog catalog;
    Reader reader(source);
    if (!reader.Read(catalog.statistics_, catalog.leaderboards_, catalog.achievements_))
        return reader.Error();
    return catalog;
}

Result<AchievementCatalog> AchievementCatalog::Load(const std::string& path, const std::string& displayName) {
    // `displayName` goes along with the real path; the constructor passes the content display path
    // here, the same form it uses in its own missing-file message.
    Result<JsonSource> source = JsonSource::Load(path, displayName);
    if (!source) return source.error();
    return Parse(source.value());
}

// Exact match by linear search, null when there is none. The pointer goes into this catalog's own
// vector, so it must not be used after the catalog is destroyed or assigned to.
const AchievementCatalog::Achievement* AchievementCatalog::FindAchievement(std::string_view id) const {
    for (const Achievement& a : achievements_)
        if (a.id == id) return &a;
    return nullptr;
}

// Same rules as FindAchievement: null for an unknown name, and a pointer that depends on this
// catalog staying in place.
const AchievementCatalog::Statistic* AchievementCatalog::FindStatistic(std::string_view name) const {
    for (const Statistic& s : statistics_)
        if (s.name == name) return &s;
    return nullptr;
}

// Built anew on each call. Units, order numbers and progress rules are left out; achievement ids
// follow the sorted order, while statistics and leaderboards keep the file's. A catalog that
// failed to load has nothing to add from its lists.
LocalStatsService::Declaration AchievementCatalog::Declaration() const {
    LocalStatsService::Declaration d;
    for (const Statistic& s : statistics_)
        d.statistics.push_back({s.name, s.type});
    for (const Achievement& a : achievements_)
        d.achievements.push_back(a.id);
    for (const Leaderboard& b : leaderboards_)
        d.leaderboards.push_back(b.name);
    return d;
}

} // namespace kt
