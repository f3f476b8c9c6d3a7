/*
 * Checks that the settings store gives typed values back after reopening, a crash, a kill, damage
 * to its file or a failed write, and that the user data folder follows the environment. The usual
 * path is to open a store on a folder, write, let the store go and open the same folder again,
 * since a live store may answer from memory. Small helpers read and change the files directly,
 * beside the store. Log captures are set up before the action whose warnings they should see, and
 * child processes do the work that must end abruptly or run as another user.
 */
#include "engine/services/SettingsStore.h"
#include "engine/services/DataDir.h"

#include "engine/services/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when this returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a settings file behind the store's back, the way a hand edit or another program would.
void RunSql(const fs::path& path, const char* sql) {
    // sqlite3_open makes the file when it is absent, which lets a test build a database from
    // nothing with this helper.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and has to go back through its own free, which accepts
    // null.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Returns the first column of the first row, or -1 when opening, preparing or stepping fails or
// there is no row.
int QueryInt(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int value = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is still open. Both calls accept the null left by an earlier failure.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Takes entries of exactly the Warning level; an error or info line is not counted.
std::vector<std::string> Warnings(const ScopedLogCapture& capture) {
    std::vector<std::string> texts;
    for (const auto& entry : capture.entries())
        if (entry.level == LogLevel::Warning) texts.push_back(entry.text);
    return texts;
}

bool WarnedAbout(const ScopedLogCapture& capture, std::string_view part) {
    for (const std::string& text : Warnings(capture))
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// Reads one acknowledgement from the writer child; false at the end of the pipe.
bool ReadAck(int fd, int& value) {
    char* out = reinterpret_cast<char*>(&value);
    size_t got = 0;
    // A read from a pipe may return fewer bytes than asked for, so the number is put together
    // piece by piece.
    while (got < sizeof value) {
        const ssize_t n = read(fd, out + got, sizeof value - got);
        // A signal interrupted the read before any data came; this is no end, so it tries again.
        if (n < 0 && errno == EINTR) continue;
        // Zero means that all write ends are closed. A number cut off half-way is dropped with it.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Each test gets a fresh folder of its own, removed afterwards.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests and parallel runs out of each other's folders.
        root_ = fs::path(testing::TempDir()) /
                ("kickturn-settings-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        // An earlier run with the same process id may have left a folder of this name.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // A test that stopped half-way may have left something read-only.
        std::error_code error;
        // The root gets its rights back first, since nothing inside a folder can be removed
        // without write permission on it. Errors go into a variable instead of being thrown, so
        // cleaning up cannot fail the test.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, error);
        for (const auto& entry : fs::recursive_directory_iterator(root_, error))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove_all(root_, error);
    }

    // Gives the path without creating the folder; tests that put a file there before opening a
    // store create it themselves.
    std::string Folder(const std::string& name = "store") const { return (root_ / name).string(); }
    fs::path DbFile(const std::string& name = "store") const { return root_ / name / "settings.db"; }

    fs::path root_;
};

TEST_F(SettingsStoreTest, ReadsGiveTheStoredValueOfTheirTypeElseTheDefault) {
    using Held = std::variant<std::monostate, int, float, std::string>; // what "k" should hold afterwards
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> write;
        // An empty variant means that the key should be absent, so all three getters must return
        // their defaults.
        Held held;
        // False for the cases that call DeleteAll, which takes the unrelated key along.
        bool keepsOther = true;
    };
    // clang-format off
    const Case cases[] = {
        {"int", [](SettingsStore& s) { s.SetInt("k", -42); }, -42},
        {"float", [](SettingsStore& s) { s.SetFloat("k", 0.1f); }, 0.1f},
        {"digits are a string", [](SettingsStore& s) { s.SetString("k", "7"); }, "7"},
        {"empty string", [](SettingsStore& s) { s.SetString("k", ""); }, ""},
        {"int becomes string", [](SettingsStore& s) { s.SetInt("k", 3); s.SetString("k", "three"); }, "three"},
        {"string becomes float", [](SettingsStore& s) { s.SetString("k", "x"); s.SetFloat("k", 2.5f); }, 2.5f},
        {"float becomes int", [](SettingsStore& s) { s.SetFloat("k", 2.5f); s.SetInt("k", 0); }, 0},
        {"deleted", [](SettingsStore& s) { s.SetInt("k", 1); s.DeleteKey("k"); }, {}},
        {"absent key deleted", [](SettingsStore& s) { s.DeleteKey("k"); }, {}},
        {"delete all", [](SettingsStore& s) { s.SetString("k", "x"); s.DeleteAll(); }, {}, false},
        {"set after delete all", [](SettingsStore& s) { s.DeleteAll(); s.SetInt("k", 5); }, 5, false},
    };
    // clang-format on
    for (const bool onFile : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(onFile ? "file: " : "memory: ") + c.name);
            // Each case has its own folder, or values on file from one case would be there when
            // the next one opens.
            const std::string folder = Folder(c.name);
            std::unique_ptr<SettingsStore> store =
                onFile ? SettingsStore::Open(folder) : SettingsStore::OpenInMemory();
            ASSERT_EQ(store->IsPersistent(), onFile);
            // Written before the case runs, so that deleting "k" can be seen to spare it and
            // DeleteAll to remove it.
            store->SetInt("other", 1);
            c.write(*store);
            // The second pass reads what the file gave back, types included.
            for (int pass = 0; pass < (onFile ? 2 : 1); ++pass) {
                SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
                if (pass == 1) {
                    // The old store must be gone before the file is opened again, so that the new
                    // one starts from what is on disk.
                    store.reset();
                    store = SettingsStore::Open(folder);
                }
                // At most one of these three is non-null: the one for the type the key should
                // hold.
                const int* asInt = std::get_if<int>(&c.held);
                const float* asFloat = std::get_if<float>(&c.held);
                const std::string* asString = std::get_if<std::string>(&c.held);
                // Getters do not convert between types. With the string "7" stored, GetInt gives
                // 12345, GetFloat gives 99.5 and GetString gives "7". The defaults differ from the
                // values in the table, so a default cannot pass for a stored value.
                EXPECT_EQ(store->GetInt("k", 12345), asInt ? *asInt : 12345);
                EXPECT_EQ(store->GetFloat("k", 99.5f), asFloat ? *asFloat : 99.5f);
                EXPECT_EQ(store->GetString("k", "default"), asString ? *asString : "default");
                EXPECT_EQ(store->HasKey("k"), c.held.index() != 0);
                EXPECT_EQ(store->HasKey("other"), c.keepsOther);
            }
        }
    }
}

TEST_F(SettingsStoreTest, OddKeysAndValuesComeBackExactly) {
    // Quotes and SQL text must be treated as plain data, keys differing in case are separate, and
    // bytes that are not valid UTF-8 must come back unchanged.
    const std::pair<std::string, std::string> strings[] = {
        {"it's \"quoted\"", "it's a \"quoted\" value"},
        {"x'); DROP TABLE settings; --", "'); DELETE FROM settings; --"},
        {"volume", "lower case key"},
        {"Volume", "upper case key"},
        {"ключ 🛹", "日本語のテキスト"},
        {"tab\tand\nnewline", "line1\r\nline2\n"},
        {"binary-ish", "\x01\x02\x7f\xc3\xa9\xfe\xff"},
        {"long", std::string(100000, 'x')},
        {"empty", ""},
    };
    // These are values that a trip through short decimal text, or a comparison with ==, could
    // quietly change.
    const std::pair<std::string, float> floats[] = {
        {"f.tenth", 0.1f},
        {"f.third", 1.0f / 3.0f},
        {"f.denorm", std::numeric_limits<float>::denorm_min()},
        {"f.max", std::numeric_limits<float>::max()},
        {"f.lowest", std::numeric_limits<float>::lowest()},
        {"f.negative zero", -0.0f},
        {"f.infinity", std::numeric_limits<float>::infinity()},
        {"f.one plus epsilon", 1.0f + std::numeric_limits<float>::epsilon()},
    };
    const std::pair<std::string, int> ints[] = {{"i.min", INT_MIN}, {"i.max", INT_MAX}, {"i.minus one", -1}};

    // Installed before the store opens and kept through both passes, so a warning on writing or on
    // loading would be seen.
    ScopedLogCapture capture;
    auto store = SettingsStore::Open(Folder());
    for (const auto& [key, value] : strings)
        store->SetString(key, value);
    for (const auto& [key, value] : floats)
        store->SetFloat(key, value);
    for (const auto& [key, value] : ints)
        store->SetInt(key, value);
    store->SetString(std::string_view(), "under the empty key"); // a view that points nowhere

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
        if (pass == 1) {
            store.reset();
            store = SettingsStore::Open(Folder());
        }
        for (const auto& [key, value] : strings) {
            SCOPED_TRACE(key);
            EXPECT_EQ(store->GetString(key, "default"), value);
        }
        for (const auto& [key, value] : floats) {
            SCOPED_TRACE(key);
            // Bits are compared because -0.0f == 0.0f is true, and a lost sign would go unnoticed.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat(key, 99.5f)),
                      std::bit_cast<std::uint32_t>(value));
        }
        for (const auto& [key, value] : ints) {
            SCOPED_TRACE(key);
            EXPECT_EQ(store->GetInt(key, 12345), value);
        }
        // The null view and an empty literal must name the same key.
        EXPECT_EQ(store->GetString("", "default"), "under the empty key");
    }
    EXPECT_TRUE(Warnings(capture).empty());
}

TEST_F(SettingsStoreTest, ValuesSurviveARealProcessRestart) {
    // No store is open in the parent yet, so no SQLite connection is carried across the fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SettingsStore::Open(Folder());
        store->SetInt("laps", 3);
        store->SetFloat("volume", 0.7f);
        store->SetString("name", "Rider");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
        // Leaves without closing the store, as a crash would.
        _exit(store->IsPersistent() ? 0 : 1);
    }
    // Waiting ensures the child is gone, along with its locks, before the parent opens the file.
    // Exit code 1 means that its store was not on disk and the test proves nothing.
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto store = SettingsStore::Open(Folder());
    EXPECT_EQ(store->GetInt("laps"), 3);
    EXPECT_EQ(store->GetFloat("volume"), 0.7f);
    EXPECT_EQ(store->GetString("name"), "Rider");
    EXPECT_FALSE(store->HasKey("gone"));
}

TEST_F(SettingsStoreTest, EveryAcknowledgedWriteSurvivesKillNine) {
    // The child sends a number after SetInt for it has returned, so each number in the pipe stands
    // for a write that the store has claimed as done.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(pipeFds[0]);
        auto store = SettingsStore::Open(Folder());
        if (!store->IsPersistent()) _exit(1);
        // The loop has no end of its own: the child runs until it is killed or the pipe fails.
        for (int i = 0;; ++i) {
            store->SetInt("k" + std::to_string(i), i);
            if (write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
        }
    }
    // The parent has to give up its own write end, or the reads after the kill would wait forever
    // instead of reaching the end of the pipe.
    close(pipeFds[1]);
    std::vector<int> acknowledged;
    int value = 0;
    while (acknowledged.size() < 300 && ReadAck(pipeFds[0], value))
        acknowledged.push_back(value);
    // Sent while the child is still writing, so it can strike at any point inside a SetInt.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Numbers already in the pipe when the child died were acknowledged as well, and must be
    // checked too.
    while (ReadAck(pipeFds[0], value))
        acknowledged.push_back(value);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";
    ASSERT_GE(acknowledged.size(), 300u);

    auto store = SettingsStore::Open(Folder());
    int missing = 0;
    for (size_t n = 0; n < acknowledged.size(); ++n) {
        const int i = acknowledged[n];
        // The numbers run 0, 1, 2 and so on without gaps, so position and value must agree.
        ASSERT_EQ(i, static_cast<int>(n));
        // The default of -1 cannot equal any i, so an absent key counts as lost. The count covers
        // every loss, but no more than the first five are named, which keeps a bad run readable.
        if (store->GetInt("k" + std::to_string(i), -1) != i && ++missing <= 5) ADD_FAILURE() << "lost k" << i;
    }
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged writes";
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndAFreshStoreStarted) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make; // writes the file found at open
        // True when the file must be moved aside with a warning; false when the store can simply
        // go on using it.
        bool damaged;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& db) { WriteFile(db, std::string(3000, 'G') + "not a database"); },
         true},
        {"damaged index",
         [](const fs::path& db) {
             {
                 // The inner scope closes the store, so the file is complete before its pages are
                 // read and changed.
                 auto store = SettingsStore::Open(db.parent_path().string());
                 for (int i = 0; i < 50; ++i)
                     store->SetInt("key" + std::to_string(i), i);
             }
             const int page = QueryInt(db, "PRAGMA page_size");
             // SQLite builds an automatic index to keep keys unique; its root page is the one to
             // be spoiled.
             const int root =
                 QueryInt(db, "SELECT rootpage FROM sqlite_master WHERE name LIKE 'sqlite_autoindex%'");
             // Stops on the -1 of a failed query, and on page 1, which holds the file's header.
             ASSERT_GT(root, 1);
             // The table itself still reads; only a full check finds the broken key index.
             std::string bytes = ReadFile(db);
             // SQLite numbers pages from 1, so a page starts at (root - 1) * page. With pages of
             // 4096 bytes and root 3, bytes 8192 to 12287 are overwritten, and the file keeps its
             // length.
             bytes.replace(static_cast<size_t>((root - 1) * page), static_cast<size_t>(page),
                           static_cast<size_t>(page), 'Z');
             WriteFile(db, bytes);
         },
         true},
        {"other columns",
         [](const fs::path& db) {
             // A settings table of another shape counts as damage, while a database with no such
             // table, as in the last case, is accepted and gets one.
             RunSql(db,
                    "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', x'00')");
         },
         true},
        {"empty file", [](const fs::path& db) { WriteFile(db, ""); }, false},
        {"database without the table",
         [](const fs::path& db) { RunSql(db, "CREATE TABLE scores(value INTEGER)"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder(c.name);
        const fs::path db = DbFile(c.name);
        fs::create_directories(folder);
        c.make(db);
        // Read before the store opens, to compare with the copy set aside.
        const std::string found = ReadFile(db);
        {
            ScopedLogCapture capture;
            auto store = SettingsStore::Open(folder);
            // Compared with the flag in both directions: a usable file must cause no warning and
            // leave no copy.
            EXPECT_EQ(!Warnings(capture).empty(), c.damaged);
            EXPECT_EQ(fs::exists(db.string() + ".corrupt-1"), c.damaged);
            if (c.damaged) {
                EXPECT_EQ(ReadFile(db.string() + ".corrupt-1"), found);
            }
            EXPECT_TRUE(store->IsPersistent());
            // Nothing is salvaged from a damaged file, not even the rows of the index case, whose
            // table can still be read.
            EXPECT_FALSE(store->HasKey("key0"));
            store->SetInt("laps", 4);
        }
        // The second opening shows that the replacement is itself sound on disk and is not set
        // aside in turn.
        ScopedLogCapture capture;
        auto store = SettingsStore::Open(folder);
        EXPECT_TRUE(Warnings(capture).empty());
        EXPECT_EQ(store->GetInt("laps"), 4);
    }
}

TEST_F(SettingsStoreTest, EachDamagedFileTakesTheNextFreeName) {
    const fs::path db = DbFile();
    const std::string aside = db.string() + ".corrupt-";
    fs::create_directories(Folder());
    WriteFile(db, "first garbage");
    // The store lives for this one statement: it moves the first file to corrupt-1, writes a new
    // one and closes before that is overwritten below.
    SettingsStore::Open(Folder())->SetInt("laps", 1);
    WriteFile(db, "second garbage");
    // The log file beside a database belongs to it, so it must move along under the same number
    // and not be left next to the new database.
    WriteFile(db.string() + "-wal", "its wal");
    ScopedLogCapture capture;
    auto store = SettingsStore::Open(Folder());

    EXPECT_TRUE(WarnedAbout(capture, aside + "2"));
    // The earlier copy must survive; the second damaged file takes number 2 instead of replacing
    // it.
    EXPECT_EQ(ReadFile(aside + "1"), "first garbage");
    EXPECT_EQ(ReadFile(aside + "2"), "second garbage");
    EXPECT_EQ(ReadFile(aside + "2-wal"), "its wal");
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("laps"));
}

TEST_F(SettingsStoreTest, RowsThatDoNotFitAreSkippedAndTheRestKept) {
    // Lets the store create its own table, with one good row, before the bad ones are added.
    SettingsStore::Open(Folder())->SetInt("good", 1);
    const char* badKeys[] = {"unknown type",  "int as text",   "int too big",
                             "float as text", "float too big", "string as number"};
    // The second column is the type: 1 for int, 2 for float, 3 for string, and 9 is none of these.
    // 10000000000 is above the largest int, 2147483647, and 1e300 is above the largest float,
    // about 3.4e38. The last row has no key at all.
    RunSql(DbFile(),
           "INSERT INTO settings VALUES('unknown type', 9, 1), ('int as text', 1, 'abc'),"
           "('int too big', 1, 10000000000), ('float as text', 2, 'x'), ('float too big', 2, 1e300),"
           "('string as number', 3, 5), (NULL, 1, 1)");
    {
        ScopedLogCapture capture;
        auto store = SettingsStore::Open(Folder());
        EXPECT_EQ(store->GetInt("good"), 1);
        for (const char* key : badKeys) {
            SCOPED_TRACE(key);
            EXPECT_FALSE(store->HasKey(key));
            // Each skipped row is reported by its key in quotes, so the user can find it in the
            // file.
            EXPECT_TRUE(WarnedAbout(capture, std::string("'") + key + "'"));
        }
        // A few bad rows do not make the file damaged: it stays in place with its good rows.
        EXPECT_FALSE(fs::exists(DbFile().string() + ".corrupt-1"));
        // The row is only in the file; deleting the key must still remove it there.
        store->DeleteKey("unknown type");
    }
    ScopedLogCapture capture;
    // Opened just for its warnings. Had the row stayed in the file, this opening would report it
    // again.
    SettingsStore::Open(Folder());
    EXPECT_FALSE(WarnedAbout(capture, "'unknown type'"));
}

TEST_F(SettingsStoreTest, FolderThatCannotBeCreatedGivesAStoreInMemory) {
    // A regular file in the middle of the path makes creating the folder fail, even for root.
    WriteFile(root_ / "afile", "a regular file");
    ScopedLogCapture capture;
    auto store = SettingsStore::Open((root_ / "afile" / "sub").string());

    EXPECT_FALSE(Warnings(capture).empty());
    EXPECT_FALSE(store->IsPersistent());
    // An empty path goes with a store that has no file.
    EXPECT_EQ(store->path(), "");
    store->SetString("name", "Rider");
    store->SetInt("laps", 2);
    store->DeleteKey("laps");
    EXPECT_EQ(store->GetString("name"), "Rider");
    EXPECT_FALSE(store->HasKey("laps"));
    EXPECT_EQ(ReadFile(root_ / "afile"), "a regular file");
}

TEST_F(SettingsStoreTest, SettingsThatCannotBeWrittenAreStillReadForTheSession) {
    // Root may write anywhere, so the store is opened by a child that has become "nobody".
    const passwd* nobody = getpwnam("nobody");
    // Without root no change of user is needed, so a missing "nobody" matters to root alone.
    if (geteuid() == 0 && !nobody) GTEST_SKIP() << "no user 'nobody' to drop to";
    struct Case {
        const char* name;
        bool lockFolder; // else only the file is read-only
    };
    for (const Case& c : {Case{"read-only folder", true}, Case{"read-only file", false}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder(c.name);
        SettingsStore::Open(folder)->SetInt("laps", 7);
        // The file as it was before, so the child can tell whether its refused write changed
        // anything.
        const std::string found = ReadFile(DbFile(c.name));
        if (c.lockFolder) {
            // The file itself stays writable here, but no new file can be made beside it.
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        } else {
            fs::permissions(DbFile(c.name), fs::perms::owner_write, fs::perm_options::remove);
            if (geteuid() == 0) {
                // Root made the folder, so "nobody" could not write there either. Handing it over
                // leaves the read-only file as the one obstacle, which keeps this case distinct
                // from the first.
                ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
        }
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // The group is changed first, because after setuid the process may no longer change
            // it. The code 100 cannot be confused with a failed check, as the six bits below add
            // up to 63 at most.
            if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(100);
            ScopedLogCapture capture;
            auto store = SettingsStore::Open(folder);
            const int loaded = store->GetInt("laps");
            // The file cannot take this, but the child must still read 8 back from memory.
            store->SetInt("laps", 8);
            // One bit per failed check.
            _exit((store->IsPersistent() ? 1 : 0) | (Warnings(capture).empty() ? 2 : 0) |
                  (loaded != 7 ? 4 : 0) | (store->GetInt("laps") != 8 ? 8 : 0) |
                  (ReadFile(DbFile(c.name)) != found ? 16 : 0) |
                  (fs::exists(DbFile(c.name).string() + ".corrupt-1") ? 32 : 0));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Write permission is needed again before the store is reopened, on the folder as well as
        // the file.
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(DbFile(c.name), fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1 persistent, 2 no warning, 4 not loaded, 8 set lost, 16 file changed, 32 moved aside";
        // Still 7: the child's 8 lived in its own memory and never reached the file.
        EXPECT_EQ(SettingsStore::Open(folder)->GetInt("laps"), 7);
    }
}

// Stands in for a full disk: files may not grow past their present size until the scope ends.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so other files written during the scope are held to
    // it too.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process, so it must be ignored before the limit is
        // lowered.
        signal_ = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        rlimit limit = saved_;
        // Lowers the soft limit and leaves the hard one, so an ordinary user can raise it again
        // afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler; the other way round, a write in between
        // could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    // A copy would put the limit and the handler back a second time, possibly inside another
    // scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*signal_)(int) = SIG_DFL;
};

TEST_F(SettingsStoreTest, WriteThatFailsIsLoggedByKeyAndKeptInMemory) {
    ScopedLogCapture capture;
    auto store = SettingsStore::Open(Folder());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->path(), DbFile().string());
    {
        // The limit equals the present size of the store's write-ahead log, so the next write,
        // which has to add to that log, fails.
        FileSizeLimit full(fs::file_size(DbFile().string() + "-wal"));
        store->SetString("player.email", "rider@example.com");
    }
    EXPECT_TRUE(WarnedAbout(capture, "'player.email'"));
    // The log may name the key but not the value, which can be personal.
    EXPECT_FALSE(WarnedAbout(capture, "rider@example.com"));
    // For this session the store still answers with the new value, although it is not on disk.
    EXPECT_EQ(store->GetString("player.email"), "rider@example.com");

    // With room again, the next write goes through; the failed one stays lost.
    store->SetInt("laps", 2);
    store.reset();
    store = SettingsStore::Open(Folder());
    EXPECT_EQ(store->GetInt("laps"), 2);
    EXPECT_FALSE(store->HasKey("player.email"));
}

TEST_F(SettingsStoreTest, NotANumberIsRefusedAndTheOldValueKept) {
    ScopedLogCapture capture;
    auto store = SettingsStore::Open(Folder());
    store->SetFloat("volume", 0.5f);
    // The call must leave the earlier value in place both in memory and on file, which is why it
    // is read once now and once after reopening.
    store->SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(WarnedAbout(capture, "'volume'"));
    EXPECT_EQ(store->GetFloat("volume"), 0.5f);
    store.reset();
    EXPECT_EQ(SettingsStore::Open(Folder())->GetFloat("volume"), 0.5f);
}

// Restores the environment variables it names when it goes out of scope.
class EnvironmentGuard {
public:
    // Saves copies, because the text returned by getenv may change once setenv is called. An unset
    // variable is kept apart from one set to the empty string.
    explicit EnvironmentGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        // A variable that was unset is removed again and not left behind empty.
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using DataDirTest = SettingsStoreTest;

TEST_F(DataDirTest, UserDataDirFollowsTheEnvironmentAndIsCreated) {
    struct Case {
        const char* name;
        // No value means that the variable is unset, while "" means that it is set but empty.
        std::optional<std::string> kickturn, xdg, home;
        fs::path expected;
    };
    const std::string base = root_.string();
    // The first variable is used as the folder itself, whereas the other two get "kickturn" or
    // ".local/share/kickturn" added. Cases that pass over a variable still set the next one, so
    // the expected path shows which was chosen.
    const Case cases[] = {
        {"KICKTURN_DATA_DIR first", base + "/own/dir", base + "/xdg", base + "/home", root_ / "own/dir"},
        {"empty KICKTURN_DATA_DIR is unset", "", base + "/xdg", base + "/home", root_ / "xdg/kickturn"},
        {"relative XDG_DATA_HOME is ignored",
         {},
         "relative/xdg",
         base + "/home",
         root_ / "home/.local/share/kickturn"},
        {"HOME last", {}, {}, base + "/home2", root_ / "home2/.local/share/kickturn"},
    };
    // Must exist before the first change, since it restores what it finds when it is built.
    EnvironmentGuard guard{"KICKTURN_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto put = [](const char* name, const std::optional<std::string>& value) {
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        };
        put("KICKTURN_DATA_DIR", c.kickturn);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(UserDataDir(), c.expected.string());
        // Parent folders are created as well: in the HOME cases not even the home folder exists
        // beforehand.
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

} // namespace
} // namespace kt
