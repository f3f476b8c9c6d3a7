#include "engine/services/SettingsStore.h"

#include "engine/services/Log.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <unistd.h>

namespace kt {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.db";

// The layout this code reads and writes; bump with a migration when the table changes.
constexpr int kSchemaVersion = 1;

// Another instance of the game may hold the write lock for a moment; wait rather than lose the write.
constexpr int kBusyTimeoutMs = 2000;

// Far more damaged copies than any player will see; only there so that the search for a free name ends.
constexpr int kMaxCorruptCopies = 10000;

// The numbers in the `type` column. They are in players' files: never renumber, only add.
enum class StoredType : int { Int = 1, Float = 2, String = 3 };

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS settings("
                                     "key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";
constexpr const char* kUpsert = "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int code) {
    if (db && sqlite3_errcode(db) == code) return sqlite3_errmsg(db);
    return sqlite3_errstr(code);
}

// An empty view may carry a null pointer, which SQLite would store as NULL rather than as "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Leaves `db` set even on failure, so that the caller can read the message and must close it.
int Connect(const std::string& path, int mode, sqlite3*& db) {
    const int rc = sqlite3_open_v2(path.c_str(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return SQLITE_OK;
}

// Names the file for a reader that takes it as unchanging: no locks, no -wal, no -shm.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Runs statements that return nothing, or whose rows do not matter.
int Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The first column of the first row; "" when there is no row.
int QueryText(sqlite3* db, const char* sql, std::string& text) {
    Statement query;
    int rc = sqlite3_prepare_v2(db, sql, -1, &query.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(query.stmt);
    text = rc == SQLITE_ROW ? ColumnText(query.stmt, 0) : std::string();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A file's own directory entry only survives a power cut once its folder has been flushed.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Renames a damaged database, with its -wal and -shm files, to the first free "<path>.corrupt-N". A -wal
// left behind would be replayed into the fresh database, so one that cannot be moved is deleted, and
// failing that the move counts as failed.
bool MoveAside(const std::string& path, std::string& movedTo, std::string& failure) {
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        const std::string target = path + ".corrupt-" + std::to_string(n);
        if (Exists(target) || Exists(target + "-wal") || Exists(target + "-shm")) continue;
        std::error_code error;
        fs::rename(path, target, error);
        if (error) {
            failure = error.message();
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string companion = path + suffix;
            if (!Exists(companion)) continue;
            fs::rename(companion, target + suffix, error);
            if (error) fs::remove(companion, error);
            if (error) {
                failure = "cannot move or delete '" + companion + "': " + error.message();
                return false;
            }
        }
        movedTo = target;
        return true;
    }
    failure = "no free name for a copy";
    return false;
}

} // namespace

// The open file and the statements every write reuses. Absent for a store that lives in memory.
struct SettingsStore::Database {
    // Why a file could not be used. Only a corrupt one is moved aside; any other failure (permissions,
    // a full disk, a lock held elsewhere) leaves the player's file as it is.
    struct Problem {
        bool corrupt = false;
        std::string reason;
    };

    std::string name; // what the log lines call the store
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        sqlite3_close(db);
    }

    // Opens the file at `path` and reads its rows into `values`. On failure returns null and says why;
    // `values` then holds whatever could be read, which is worth keeping when only writing failed.
    static std::unique_ptr<Database> Open(const std::string& path, const std::string& name, Values& values,
                                          Problem& problem);

    void Save(std::string_view key, const Value& value);
    void Delete(std::string_view key);
    void DeleteAll();

private:
    // Checks the file and loads its rows without writing to it; false, with the problem, if it is unusable.
    static bool Examine(const std::string& file, const std::string& name, int flags, Values& values,
                        Problem& problem);
    static int CheckSchema(sqlite3* db, bool& hasTable, std::string& mismatch);
    static int Load(sqlite3* db, const std::string& name, Values& values);
    int Prepare();
    // Steps a bound statement as one transaction and reports a failure; the statement is left reusable.
    void Run(sqlite3_stmt* stmt, int bindResult, std::string_view action, std::string_view key);
};

bool SettingsStore::Database::Examine(const std::string& file, const std::string& name, int flags,
                                      Values& values, Problem& problem) {
    Connection reader;
    int rc = Connect(file, SQLITE_OPEN_READONLY | flags, reader.db);
    std::string check;
    if (rc == SQLITE_OK) rc = QueryText(reader.db, "PRAGMA quick_check(1)", check);
    if (rc != SQLITE_OK) {
        problem = {IsCorruption(rc), ErrorText(reader.db, rc)};
        return false;
    }
    if (check != "ok") {
        problem = {true, "quick_check: " + check};
        return false;
    }
    bool hasTable = false;
    std::string mismatch;
    rc = CheckSchema(reader.db, hasTable, mismatch);
    if (rc == SQLITE_OK && !mismatch.empty()) {
        problem = {true, mismatch};
        return false;
    }
    if (rc == SQLITE_OK && hasTable) rc = Load(reader.db, name, values);
    if (rc != SQLITE_OK) {
        problem = {IsCorruption(rc), ErrorText(reader.db, rc)};
        return false;
    }
    return true;
}

std::unique_ptr<SettingsStore::Database> SettingsStore::Database::Open(const std::string& path,
                                                                       const std::string& name,
                                                                       Values& values, Problem& problem) {
    auto fail = [&](sqlite3* db, int code) {
        problem = {IsCorruption(code), ErrorText(db, code)};
        return nullptr;
    };
    const bool isNewFile = !Exists(path);
    int rc = SQLITE_OK;

    // A first look through a read-only connection, which cannot checkpoint, truncate or delete anything:
    // a damaged file and its -wal are moved aside exactly as they were found.
    if (!isNewFile && !Examine(path, name, 0, values, problem)) {
        values.clear();
        // In a folder we may not write, a WAL reader cannot create its -shm. An immutable reader needs
        // none; it also ignores the -wal and other writers, so what it reads only serves this session.
        Problem ignored;
        if (!problem.corrupt && !Examine(ImmutableUri(path), name, SQLITE_OPEN_URI, values, ignored))
            values.clear();
        return nullptr;
    }

    auto database = std::make_unique<Database>();
    database->name = name;
    sqlite3*& db = database->db;
    if ((rc = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db)) != SQLITE_OK)
        return fail(db, rc);
    // SQLite quietly opens a file it may not write read-only, and an empty transaction would not notice.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(db, SQLITE_READONLY);
    std::string journalMode;
    if ((rc = QueryText(db, "PRAGMA journal_mode = WAL", journalMode)) != SQLITE_OK) return fail(db, rc);
    // Without WAL (a file system without shared memory) the rollback journal is just as durable, only slower.
    if (journalMode != "wal")
        Log::Warning(name, ": '", path, "' uses the ", journalMode, " journal: WAL is not available here");
    if ((rc = Execute(db, "PRAGMA synchronous = FULL")) != SQLITE_OK) return fail(db, rc);

    // Taking the write lock proves the file can be written, even when there is nothing to create.
    std::string version;
    if ((rc = Execute(db, "BEGIN IMMEDIATE")) != SQLITE_OK) return fail(db, rc);
    rc = Execute(db, kCreateTable);
    if (rc == SQLITE_OK) rc = QueryText(db, "PRAGMA user_version", version);
    // A newer game's file keeps its number; its table has already been found readable.
    if (rc == SQLITE_OK && version == "0")
        rc = Execute(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    if (rc == SQLITE_OK) rc = Execute(db, "COMMIT");
    if (rc != SQLITE_OK) {
        std::unique_ptr<Database> failed = fail(db, rc);
        if (!sqlite3_get_autocommit(db)) Execute(db, "ROLLBACK");
        return failed;
    }
    // The columns are right, so a statement that does not prepare means a table we cannot write, such
    // as a view or a key without its unique index.
    if ((rc = database->Prepare()) != SQLITE_OK) {
        problem = {true, ErrorText(db, rc)};
        return nullptr;
    }
    if (isNewFile) SyncFolder(fs::path(path).parent_path());
    return database;
}

int SettingsStore::Database::CheckSchema(sqlite3* db, bool& hasTable, std::string& mismatch) {
    Statement columns;
    int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings')", -1, &columns.stmt,
                                nullptr);
    if (rc != SQLITE_OK) return rc;
    int found = 0;
    int matching = 0;
    while ((rc = sqlite3_step(columns.stmt)) == SQLITE_ROW) {
        const std::string name = ColumnText(columns.stmt, 0);
        const bool isKey = sqlite3_column_int(columns.stmt, 1) == 1;
        ++found;
        if ((name == "key" && isKey) || ((name == "type" || name == "value") && !isKey)) ++matching;
    }
    if (rc != SQLITE_DONE) return rc;
    hasTable = found > 0;
    if (hasTable && (found != 3 || matching != 3))
        mismatch = "the settings table is not (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";
    return SQLITE_OK;
}

int SettingsStore::Database::Load(sqlite3* db, const std::string& name, Values& values) {
    Statement rows;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &rows.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
        // Someone may have edited the file by hand: skip what does not fit, keep the rest.
        if (sqlite3_column_type(rows.stmt, 0) != SQLITE_TEXT) {
            Log::Warning(name, ": ignoring a stored row whose key is not text");
            continue;
        }
        std::string key = ColumnText(rows.stmt, 0);
        const int valueType = sqlite3_column_type(rows.stmt, 2);
        const bool isNumber = valueType == SQLITE_INTEGER || valueType == SQLITE_FLOAT;
        const char* problem = nullptr;
        const sqlite3_int64 type = sqlite3_column_int64(rows.stmt, 1); // out of range reads as 0, no type
        switch (type >= INT_MIN && type <= INT_MAX ? static_cast<StoredType>(type) : StoredType{}) {
        case StoredType::Int: {
            const sqlite3_int64 number = sqlite3_column_int64(rows.stmt, 2);
            if (valueType != SQLITE_INTEGER || number < INT_MIN || number > INT_MAX)
                problem = "not an int";
            else
                values.insert_or_assign(std::move(key), static_cast<int>(number));
            break;
        }
        case StoredType::Float: {
            const double number = sqlite3_column_double(rows.stmt, 2);
            if (!isNumber || (std::isfinite(number) && std::fabs(number) > FLT_MAX))
                problem = "not a float";
            else
                values.insert_or_assign(std::move(key), static_cast<float>(number));
            break;
        }
        case StoredType::String:
            if (valueType != SQLITE_TEXT)
                problem = "not a string";
            else
                values.insert_or_assign(std::move(key), ColumnText(rows.stmt, 2));
            break;
        default: problem = "unknown type"; break;
        }
        if (problem) Log::Warning(name, ": ignoring stored '", key, "': ", problem);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SettingsStore::Database::Prepare() {
    const auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    };
    int rc = prepare(kUpsert, upsert);
    if (rc == SQLITE_OK) rc = prepare(kDelete, remove);
    if (rc == SQLITE_OK) rc = prepare(kDeleteAll, removeAll);
    return rc;
}

void SettingsStore::Database::Save(std::string_view key, const Value& value) {
    int rc = BindText(upsert, 1, key);
    if (const int* number = std::get_if<int>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(StoredType::Int));
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(StoredType::Float));
        if (rc == SQLITE_OK) rc = sqlite3_bind_double(upsert, 3, *real); // exact: every float is a double
    } else {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(StoredType::String));
        if (rc == SQLITE_OK) rc = BindText(upsert, 3, std::get<std::string>(value));
    }
    Run(upsert, rc, "save", key);
}

void SettingsStore::Database::Delete(std::string_view key) {
    Run(remove, BindText(remove, 1, key), "delete", key);
}

void SettingsStore::Database::DeleteAll() { Run(removeAll, SQLITE_OK, "delete all settings", {}); }

void SettingsStore::Database::Run(sqlite3_stmt* stmt, int bindResult, std::string_view action,
                                  std::string_view key) {
    // A single statement outside BEGIN is its own transaction, committed (and, with synchronous=FULL,
    // flushed to the disk) before sqlite3_step returns.
    const int rc = bindResult == SQLITE_OK ? sqlite3_step(stmt) : bindResult;
    const std::string message = rc == SQLITE_DONE ? std::string() : ErrorText(db, rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return;
    if (!sqlite3_get_autocommit(db)) Execute(db, "ROLLBACK");
    if (stmt == removeAll)
        Log::Warning(name, ": could not ", action, ": ", message, "; the change lasts for this session only");
    else
        Log::Warning(name, ": could not ", action, " '", key, "': ", message,
                     "; the change lasts for this session only");
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& folder) {
    return OpenFile(folder, kFileName, "settings");
}

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::string& folder, std::string_view fileName,
                                                       std::string_view name) {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->name_ = std::string(name);
    if (folder.empty()) {
        Log::Warning(name, ": no folder given; ", name, " last for this session only");
        return store;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        Log::Warning(name, ": cannot create folder '", folder, "' (", error.message(), "); ", name,
                     " last for this session only");
        return store;
    }
    const std::string path = (fs::path(folder) / fs::path(std::string(fileName))).string();
    Database::Problem problem;
    std::unique_ptr<Database> database = Database::Open(path, store->name_, store->values_, problem);
    if (!database && problem.corrupt) {
        store->values_.clear();
        std::string movedTo, failure;
        if (!MoveAside(path, movedTo, failure)) {
            Log::Warning(name, ": '", path, "' is damaged (", problem.reason, ") and cannot be moved aside (",
                         failure, "); ", name, " last for this session only");
            return store;
        }
        Log::Warning(name, ": '", path, "' is damaged (", problem.reason, "); kept as '", movedTo,
                     "', starting with fresh ", name);
        database = Database::Open(path, store->name_, store->values_, problem);
    }
    if (!database) {
        // What could be read stays available for this session.
        Log::Warning(name, ": cannot use '", path, "' (", problem.reason, "); ", name,
                     " last for this session only");
        return store;
    }
    store->database_ = std::move(database);
    store->path_ = path;
    return store;
}

const SettingsStore::Value* SettingsStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const Value* value = Find(key);
    const int* number = value ? std::get_if<int>(value) : nullptr;
    return number ? *number : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    const float* number = value ? std::get_if<float>(value) : nullptr;
    return number ? *number : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(defaultValue);
}

bool SettingsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void SettingsStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    if (database_) database_->Save(key, it->second);
    if (onWrite) onWrite(key);
}

void SettingsStore::SetInt(std::string_view key, int value) { Set(key, value); }

void SettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite stores a NaN as NULL, so it could not come back; refuse it here rather than lose it there.
    if (std::isnan(value)) {
        Log::Warning(name_, ": '", key, "' not set: the value is not a number");
        return;
    }
    Set(key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void SettingsStore::DeleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
    // Written even when the key is not in memory: a row skipped at load is still in the file.
    if (database_) database_->Delete(key);
    if (onWrite) onWrite(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    if (database_) database_->DeleteAll();
    if (onWrite) onWrite("*");
}

} // namespace kt
