// What a settings write and read cost. A write is one committed, flushed transaction on a real file in the
// temporary folder; the same write on an in-memory store is the floor, so the ratio is the price of
// durability. Reads come from the store's memory copy, here among a realistic number of keys.
#include "engine/services/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kKeyCount = 100; // a full options menu and then some

// A fresh folder for one benchmark run, removed afterwards.
class BenchFolder {
public:
    explicit BenchFolder(const char* name)
        : path_(fs::temp_directory_path() /
                ("kickturn-bench-" + std::string(name) + "-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
    }
    ~BenchFolder() { fs::remove_all(path_); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeyCount; ++i)
        keys.push_back("options.key" + std::to_string(i));
    return keys;
}

void SetIntLoop(benchmark::State& state, kt::SettingsStore& store) {
    const std::vector<std::string> keys = Keys();
    for (const std::string& key : keys)
        store.SetInt(key, 0);
    int i = 0;
    for (auto _ : state) {
        store.SetInt(keys[static_cast<size_t>(i) % keys.size()], i);
        ++i;
    }
}

void BM_SettingsSetInt(benchmark::State& state) {
    BenchFolder folder("set");
    auto store = kt::SettingsStore::Open(folder.path());
    if (!store->IsPersistent()) {
        state.SkipWithError("the temporary folder cannot hold a settings file");
        return;
    }
    SetIntLoop(state, *store);
}
BENCHMARK(BM_SettingsSetInt);

void BM_SettingsSetIntInMemory(benchmark::State& state) {
    auto store = kt::SettingsStore::OpenInMemory();
    SetIntLoop(state, *store);
}
BENCHMARK(BM_SettingsSetIntInMemory);

void BM_SettingsGetInt(benchmark::State& state) {
    BenchFolder folder("get");
    auto store = kt::SettingsStore::Open(folder.path());
    const std::vector<std::string> keys = Keys();
    for (size_t k = 0; k < keys.size(); ++k)
        store->SetInt(keys[k], static_cast<int>(k));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[i % keys.size()]));
        ++i;
    }
}
BENCHMARK(BM_SettingsGetInt);

} // namespace
