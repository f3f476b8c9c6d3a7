// The player's settings: a small key-value store kept in an SQLite file in the user's data folder.
//
// Each key holds one typed value (int, float or string). Reads come from a copy held in memory, loaded
// when the store opens, so they cost a map lookup and may run every frame. Every Set or Delete is written
// through at once as its own transaction (WAL journal, synchronous=FULL): once the call returns the value
// survives a crash, a kill -9 or a power cut. A write costs a disk flush, so call it when a value changes,
// not every frame.
//
// The store never stops the game. A damaged file (not a database, failing `PRAGMA quick_check`, or a
// settings table of another shape) is moved aside as "settings.db.corrupt-N" and a fresh one is started. A
// folder or file that cannot be written gives a store that lives in memory for this session, starting
// from whatever could be read. A write that fails later is logged and the value is kept in memory. Rows
// that do not fit their type are skipped with a warning. Log lines name keys, never values: some keys
// may hold personal data. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace kt {

class SettingsStore {
public:
    // Opens (or creates) folder/"settings.db", creating the folder if needed. Never fails; see above.
    static std::unique_ptr<SettingsStore> Open(const std::string& folder);
    // The same for another file of the same kind in `folder` (another service's durable key-value data);
    // its log lines start with `name` (for the settings, "settings").
    static std::unique_ptr<SettingsStore> OpenFile(const std::string& folder, std::string_view fileName,
                                                   std::string_view name);
    static std::unique_ptr<SettingsStore> OpenInMemory();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A read of an absent key, or of a key holding another type, gives the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // A Set replaces whatever the key held, whatever its type. A NaN is refused with a warning (SQLite
    // cannot store one) and the key keeps its old value.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Called, when set, after every Set and DeleteKey with its key, and after DeleteAll with "*" (a
    // ride's trace lists the writes).
    std::function<void(std::string_view key)> onWrite;

    // False for a store that only lives in memory (asked for, or the file could not be used).
    bool IsPersistent() const { return database_ != nullptr; }
    // The database file; "" when in memory.
    const std::string& path() const { return path_; }

private:
    struct Database;
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    SettingsStore();
    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    Values values_;
    std::unique_ptr<Database> database_; // null when in memory
    std::string path_;
    std::string name_ = "settings"; // what the log lines call this store
};

} // namespace kt
