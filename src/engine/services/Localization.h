// The interface's texts in the player's language.
//
// A table per language, each a flat JSON object of text keys and texts, read from one folder (the
// game's content/locales): "<code>.json", the code as the file's name ("en", "de", "pt-BR"). English
// ("en") is the fallback: `Get` gives the current language's text, else the English one, else the key
// itself, so a missing text shows as its key and never as nothing.
//
// The list of languages is English first, then the other codes in byte order of their names, so
// cycling through it goes the same way on every machine. The current language starts as English; a
// change to another listed language tells every listener, in the order they subscribed.
//
// A table that cannot be used (not JSON, not an object of strings, a key twice) is left out with an
// error naming the file, the line and the problem; the game runs on the other tables. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class EngineContext;

class Localization {
public:
    static constexpr std::string_view kFallbackLanguage = "en";

    using Table = std::map<std::string, std::string, std::less<>>;
    using Listener = std::function<void()>;

    Localization() = default;
    // As an engine service (EngineContext::Service); the tables are read by whoever first needs them.
    explicit Localization(EngineContext&) {}
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // Parses one table; "" when it was taken, else "name:line: problem". A table replaces one of the
    // same code. Tables given this way count as loaded (tests, tools).
    std::string AddTable(const std::string& code, std::string_view text, const std::string& displayName);
    // Reads every "*.json" of `folder`, naming files in messages as `displayFolder`/file. Returns one
    // message per table left out (also logged as errors); a missing folder is one message.
    std::vector<std::string> LoadFolder(const std::string& folder, const std::string& displayFolder);
    // Whether a table was given or a folder read; CurrentLocalization (ui/LocalizedText.h) reads the
    // content's folder until then.
    bool loaded() const { return loaded_; }

    const std::vector<std::string>& languageCodes() const { return codes_; }
    const std::string& currentLanguage() const { return current_; }
    // False (with a warning, nothing changed) for a code without a table. Listeners hear of a change
    // only when the language is another one.
    bool SetCurrentLanguage(std::string_view code);
    bool HasLanguage(std::string_view code) const { return tables_.find(code) != tables_.end(); }

    // The text of `key` in the current language, else in English, else the key.
    std::string Get(std::string_view key) const;
    // The table of a language; nullptr when there is none.
    const Table* TableOf(std::string_view code) const;

    // Called after every change of the current language. The id is for Unsubscribe; a listener may
    // unsubscribe itself, or another, while being called.
    uint64_t Subscribe(Listener listener);
    void Unsubscribe(uint64_t id);

private:
    void ListCodes();

    std::map<std::string, Table, std::less<>> tables_;
    std::vector<std::string> codes_;
    std::string current_{kFallbackLanguage};
    std::vector<std::pair<uint64_t, Listener>> listeners_;
    uint64_t nextId_ = 1;
    bool loaded_ = false;
};

} // namespace kt
