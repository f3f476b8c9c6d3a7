// A file a test writes for the engine to read (a scene, a template), removed when the object goes: at
// the end of its scope, or at the test program's exit for a static one. A run leaves nothing behind in
// the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kt::test {

class ScratchFile {
public:
    // testing::TempDir()/NAME-PID.json: one per test process, so parallel runs do not share it.
    explicit ScratchFile(const std::string& name)
        : path_(testing::TempDir() + "/" + name + "-" + std::to_string(::getpid()) + ".json") {}
    ScratchFile(const std::string& name, const std::string& text) : ScratchFile(name) { Write(text); }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Write(const std::string& text) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
        return path_;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace kt::test
