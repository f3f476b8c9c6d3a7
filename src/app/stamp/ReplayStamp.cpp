/*
 * Works out the stamp that ties a recorded ride to its rules and content, and compares a script's
 * stored stamp with it. CurrentStamp takes the content folder from the engine and asks
 * ContentHash, which keeps one result per folder and scene and leaves the reading to HashScene.
 * HashScene starts at the scene's file, follows names through NamedFiles until nothing new turns
 * up, then feeds what it read to Fnv1a64. The IsStale and IsStaleFile overloads all end in one
 * comparison, so a caller with many scripts of one scene can pass a stamp it already holds.
 */
#include "app/stamp/ReplayStamp.h"

#include "engine/core/EngineContext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace kt {

namespace fs = std::filesystem;

namespace {

// Read by every ride whatever its scene.
constexpr std::array<const char*, 4> kFixedFiles = {"input/actions.json", "physics.json", "layers.json",
                                                    "animation/rider.json"};
// Read whole by every ride: each file of these folders.
constexpr std::array<const char*, 1> kFixedFolders = {"tricks"};
// Where a name in a scene or template may point.
constexpr std::array<const char*, 6> kNamedFolders = {
    "templates", "parks", "materials", "animation/clips", "animation/controllers", "tricks"};

// A running hash: Add continues from the state the last call left, so "ab" gives the same result
// as "a" then "b". Callers must mark the boundaries between fields themselves.
class Fnv1a64 {
public:
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 0x100000001b3ULL;
        }
    }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    // Shifting spells the number out lowest byte first, so the machine's byte order does not reach
    // the hash: 258 goes in as 2, 1 and six zeros.
    void AddLength(uint64_t n) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(n >> (8 * i));
        Add(bytes, sizeof bytes);
    }
    std::string Hex() const {
        // Sixteen digits and the closing null; the zero padding keeps the text at one fixed
        // length.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// False when the file does not open, with out left as it was. An empty file is a success with no
// bytes, a difference HashScene carries into the hash.
bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = std::move(text).str();
    return true;
}

bool IsFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// The content files a name may point at: every file of the named folders, listed once, so that the
// many strings of a scene that name nothing cost a lookup each rather than a look at the disk.
class NamedFiles {
public:
    explicit NamedFiles(const fs::path& root) : root_(root) {
        for (const char* folder : kNamedFolders) {
            std::error_code error;
            // A missing folder sets error and gives an empty walk, so it simply adds no names.
            for (const auto& entry : fs::recursive_directory_iterator(root / folder, error))
                if (entry.is_regular_file(error))
                    files_.insert(entry.path().lexically_relative(root).generic_string());
        }
    }

    // The content files a string may name: "rider" (a template), "Park" (a park), "parks/Park.json".
    void NamedBy(const std::string& name, std::vector<std::string>& out) const {
        // A string containing ".." could point out of the content folder, so it is dropped before
        // any lookup, as are very long ones.
        if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos) return;
        for (const char* folder : kNamedFolders) {
            // One name may match in several folders and each match is taken: "rider" gives both
            // templates/rider.json and parks/rider.json if both exist.
            std::string relative = std::string(folder) + "/" + name + ".json";
            if (files_.contains(relative)) out.push_back(std::move(relative));
        }
        // A full path may also name a file outside the listed folders, such as physics.json at the
        // root; only such a path, not found in the list, costs a look at the disk.
        if (name.ends_with(".json") && name.front() != '/' && (files_.contains(name) || IsFile(root_ / name)))
            out.push_back(name);
    }

    void Collect(const nlohmann::json& j, std::vector<std::string>& out) const {
        if (j.is_string()) {
            NamedBy(j.get<std::string>(), out);
        } else if (j.is_structured()) {
            // For an object this walks the values, so keys are not taken as names.
            for (const auto& item : j)
                Collect(item, out);
        }
    }

private:
    fs::path root_;
    std::set<std::string> files_;
};

std::string HashScene(const std::string& contentDir, const std::string& sceneName) {
    const fs::path root(contentDir);
    std::vector<std::string> fixed(kFixedFiles.begin(), kFixedFiles.end());
    for (const char* folder : kFixedFolders) {
        std::error_code error;
        // The order of a directory walk is unspecified; the sorted set keeps it out of the hash.
        std::set<std::string> inFolder;
        for (const auto& entry : fs::directory_iterator(root / folder, error))
            if (entry.is_regular_file(error) && entry.path().extension() == ".json")
                inFolder.insert(std::string(folder) + "/" + entry.path().filename().string());
        fixed.insert(fixed.end(), inFolder.begin(), inFolder.end());
    }
    const std::string scene = "scenes/" + sceneName + ".json";

    // The scene and what it names, to the end of the chain; read once each (unread: no bytes).
    const NamedFiles files(root);
    // Doubles as the record of visited files, so files that name each other in a circle are read
    // once and the loop ends. An entry without a value is a file that did not open.
    std::map<std::string, std::optional<std::string>> named;
    std::vector<std::string> queue{scene};
    while (!queue.empty()) {
        const std::string relative = queue.back();
        queue.pop_back();
        if (named.contains(relative)) continue;
        std::string bytes;
        if (!ReadFile(root / relative, bytes)) {
            named[relative] = std::nullopt;
            continue;
        }
        std::vector<std::string> next;
        // Parsing has to come before the bytes are moved into the map. Text that is not valid JSON
        // names nothing, yet its bytes still count in the hash.
        const nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, false);
        if (!parsed.is_discarded()) files.Collect(parsed, next);
        named[relative] = std::move(bytes);
        for (std::string& file : next)
            if (!named.contains(file)) queue.push_back(std::move(file));
    }

    Fnv1a64 hash;
    const auto add = [&](const std::string& relative, const std::string* bytes) {
        hash.Add(relative);
        // The zero byte ends the path and the length announces the content, so bytes cannot slide
        // between fields: path "ab" with content "c" differs from path "a" with content "bc".
        hash.Add("", 1);
        if (!bytes) {
            hash.AddLength(~0ULL); // absent, which is not the same as empty
            return;
        }
        hash.AddLength(bytes->size());
        hash.Add(*bytes);
    };
    for (const std::string& relative : fixed) {
        std::string bytes;
        add(relative, ReadFile(root / relative, bytes) ? &bytes : nullptr);
    }
    // The queue began with the scene, so its entry exists here whether or not the file was read.
    const std::optional<std::string>& sceneBytes = named[scene];
    add(scene, sceneBytes ? &*sceneBytes : nullptr);
    const std::string unread;                   // a named file that would not read counts as empty
    // Fixed files and the scene went in above and are skipped here, so a path counts once even
    // when a scene names a fixed file.
    for (const auto& [relative, bytes] : named) // a map: in path order
        if (relative != scene && std::find(fixed.begin(), fixed.end(), relative) == fixed.end())
            add(relative, bytes ? &*bytes : &unread);
    return hash.Hex();
}

} // namespace

// The lock is held while the files are read, so a second thread asking for the same scene waits
// and then finds the finished hash. Requests for other scenes wait too.
std::string ContentHash(const std::string& contentDir, const std::string& sceneName) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::string> hashes;
    std::lock_guard lock(mutex);
    auto [it, added] = hashes.try_emplace({contentDir, sceneName});
    if (added) it->second = HashScene(contentDir, sceneName);
    return it->second;
}

ReplayStamp CurrentStamp(const std::string& sceneName) {
    std::string contentDir = EngineContext::Current().ContentPath("");
    // Dropping the closing slash gives "content/" and "content" the same key in ContentHash.
    if (!contentDir.empty() && contentDir.back() == '/') contentDir.pop_back();
    return ReplayStamp{kReplayRulesVersion, ContentHash(contentDir, sceneName)};
}

bool IsStale(const nlohmann::json& script, const std::string& sceneName, const ReplayStamp& current) {
    const auto replay = script.find("replay");
    if (replay == script.end() || !replay->is_object()) return true;
    // A missing key comes back as null, which fails the type tests below and so counts as stale.
    const auto field = [&](const char* key) {
        const auto it = replay->find(key);
        return it == replay->end() ? nlohmann::json() : *it;
    };
    const nlohmann::json rules = field("rules"), content = field("content"), scene = field("scene");
    // Each type test stands before its get, which would throw on an unsuitable type. A rules value
    // of 2.0 is not an integer and so is stale.
    return !rules.is_number_integer() || rules.get<long long>() != current.rules || !content.is_string() ||
           content.get<std::string>() != current.content || !scene.is_string() ||
           scene.get<std::string>() != sceneName;
}

bool IsStale(const nlohmann::json& script, const std::string& sceneName) {
    return IsStale(script, sceneName, CurrentStamp(sceneName));
}

bool IsStaleFile(const std::string& file, const std::string& sceneName, const ReplayStamp& current) {
    std::ifstream in(file, std::ios::binary);
    // A file that does not open or parse gives a discarded value, which is not an object.
    const nlohmann::json script = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    return !script.is_object() || IsStale(script, sceneName, current);
}

bool IsStaleFile(const std::string& file, const std::string& sceneName) {
    return IsStaleFile(file, sceneName, CurrentStamp(sceneName));
}

} // namespace kt
