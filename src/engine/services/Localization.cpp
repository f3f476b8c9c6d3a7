/*
 * Parses language tables from JSON and answers text lookups from them. LoadFolder passes each
 * file's contents to AddTable, which streams them through TableReader into a table of its own;
 * only a fully accepted one reaches tables_, and ListCodes then rebuilds codes_. After a refusal
 * the reader holds the reason and the key, which LineOfKey turns back into a line number.
 * SetCurrentLanguage changes current_ only to a code found in tables_, then calls the listeners.
 */
#include "engine/services/Localization.h"

#include "engine/services/JsonMessages.h"
#include "engine/services/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kt {

namespace {

using Json = nlohmann::json;

// The line on which `key` stands as a key for the `occurrence`-th time (from 0); 0 if not found. A
// table is one flat object, so a quoted string followed by a colon is a key.
int LineOfKey(std::string_view text, const std::string& key, int occurrence) {
    const std::string quoted = Json(key).dump();
    for (size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
        size_t after = at + quoted.size();
        while (after < text.size() &&
               (text[after] == ' ' || text[after] == '\t' || text[after] == '\r' || text[after] == '\n'))
            ++after;
        if (after >= text.size() || text[after] != ':') continue;
        // Occurrence 1 passes the first match, dropping to 0, and returns at the second. The
        // parser counts bytes from 1 and find from 0, hence at + 1.
        if (occurrence-- == 0) return JsonLineAt(text, at + 1);
    }
    return 0;
}

// Takes one flat object of strings; stops at the first value of another shape.
class TableReader final : public nlohmann::json_sax<Json> {
public:
    explicit TableReader(Localization::Table& table) : table_(table) {}

    bool null() override { return Refuse("null"); }
    bool boolean(bool) override { return Refuse("a bool"); }
    bool number_integer(number_integer_t) override { return Refuse("a number"); }
    bool number_unsigned(number_unsigned_t) override { return Refuse("a number"); }
    bool number_float(number_float_t, const string_t&) override { return Refuse("a number"); }
    bool binary(binary_t&) override { return Refuse("binary data"); }
    bool string(string_t& v) override {
        if (depth_ != 1) return Refuse("a string");
        table_[key_] = std::move(v);
        return true;
    }
    bool start_object(std::size_t) override {
        if (depth_ != 0) return Refuse("an object");
        depth_ = 1;
        return true;
    }
    bool key(string_t& v) override {
        key_ = std::move(v);
        // A key's first sighting gives 0 and passes; the second gives 1 and stops the parse, so
        // the message points at the repeat and not at the first entry.
        const int seen = seen_[key_]++;
        if (seen > 0) {
            problemKey_ = key_;
            occurrence_ = seen;
            problem_ = "text '" + key_ + "' is given twice";
            return false;
        }
        return true;
    }
    bool end_object() override {
        depth_ = 0;
        return true;
    }
    bool start_array(std::size_t) override { return Refuse("a list"); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) override {
        errorByte = byte;
        syntax = JsonLibraryProblem(e.what());
        return false;
    }

    // Set when the text is JSON but not a table; the key it stands at and which occurrence of it.
    std::string problem_, problemKey_;
    int occurrence_ = 0;
    bool atTop = false;
    // Set for a syntax error.
    std::string syntax;
    std::size_t errorByte = 0;

private:
    bool Refuse(const std::string& got) {
        if (depth_ == 0) {
            atTop = true;
            problem_ = "expected an object of texts, got " + got;
        } else {
            problemKey_ = key_;
            // A repeated key has already stopped the parse in key(), so a value refused here
            // belongs to its key's first occurrence.
            occurrence_ = 0;
            problem_ = "text '" + key_ + "': expected a string, got " + got;
        }
        return false;
    }

    Localization::Table& table_;
    std::map<std::string, int> seen_;
    std::string key_;
    // 0 outside and 1 inside the one object allowed; a nested object is refused, so it goes no
    // deeper.
    int depth_ = 0;
};

} // namespace

std::string Localization::AddTable(const std::string& code, std::string_view text,
                                   const std::string& displayName) {
    // Filled while parsing, so a table refused halfway is dropped with this local, and an earlier
    // table under the same code stays in use.
    Table table;
    TableReader reader(table);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text, &reader);
    } catch (const Json::exception& e) {
        return displayName + ": " + JsonLibraryProblem(e.what());
    }
    if (!parsed) {
        if (!reader.syntax.empty())
            return displayName + ":" + std::to_string(JsonLineAt(text, reader.errorByte)) + ": " +
                   reader.syntax;
        int line = reader.atTop ? 1 : LineOfKey(text, reader.problemKey_, reader.occurrence_);
        if (line == 0) return displayName + ": " + reader.problem_;
        return displayName + ":" + std::to_string(line) + ": " + reader.problem_;
    }
    tables_[code] = std::move(table);
    loaded_ = true;
    ListCodes();
    return {};
}

std::vector<std::string> Localization::LoadFolder(const std::string& folder,
                                                  const std::string& displayFolder) {
    namespace fs = std::filesystem;
    // Set before reading, so a missing folder or one with only bad tables still counts as loaded.
    loaded_ = true;
    std::vector<std::string> problems;
    std::error_code error;
    std::vector<fs::path> files;
    // The error_code forms report a failure without throwing; one partway ends the loop, and the
    // files found until then are still loaded.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (error) {
        problems.push_back(displayFolder + ": cannot read the folder of language tables (" + error.message() +
                           ")");
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string display = displayFolder + "/" + file.filename().string();
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // An empty file passes this test, as the failed insertion marks text and not in; AddTable
        // then reports it as a syntax error.
        if (!in) {
            problems.push_back(display + ": cannot be read");
            continue;
        }
        if (std::string problem = AddTable(file.stem().string(), text.str(), display); !problem.empty())
            problems.push_back(std::move(problem));
    }
    if (!HasLanguage(kFallbackLanguage))
        problems.push_back(displayFolder + ": no usable English table (en.json); texts show as their keys");
    for (const std::string& problem : problems)
        Log::Error(problem);
    return problems;
}

// Starts from empty, so replacing a table does not list its code twice. Tables de, en and pt-BR
// give en, de, pt-BR.
void Localization::ListCodes() {
    codes_.clear();
    if (HasLanguage(kFallbackLanguage)) codes_.emplace_back(kFallbackLanguage);
    for (const auto& [code, table] : tables_)
        if (code != kFallbackLanguage) codes_.push_back(code);
}

bool Localization::SetCurrentLanguage(std::string_view code) {
    if (!HasLanguage(code)) {
        Log::Warning("Language '", code, "' has no table; the language stays '", current_, "'");
        return false;
    }
    if (code == current_) return true;
    // Set before the calls, so that a listener calling Get receives the new language's texts.
    current_ = std::string(code);
    // A copy: a listener may subscribe or unsubscribe while it is called.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        // A listener removed earlier in this round is skipped, and one added during it waits for
        // the next change.
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [&](const auto& entry) { return entry.first == id; });
        if (stillThere) listener();
    }
    return true;
}

const Localization::Table* Localization::TableOf(std::string_view code) const {
    const auto it = tables_.find(code);
    return it == tables_.end() ? nullptr : &it->second;
}

// An empty text in a table counts as found and is returned as it is; only an absent key moves on
// to English.
std::string Localization::Get(std::string_view key) const {
    for (std::string_view code : {std::string_view(current_), kFallbackLanguage}) {
        if (const Table* table = TableOf(code)) {
            if (const auto it = table->find(key); it != table->end()) return it->second;
        }
    }
    return std::string(key);
}

// Ids start at 1, so a caller can hold 0 for no subscription.
uint64_t Localization::Subscribe(Listener listener) {
    const uint64_t id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Localization::Unsubscribe(uint64_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

} // namespace kt
