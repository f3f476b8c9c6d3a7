// End-to-end helpers: an X server of the test's own (Xvfb on a free display), and the game binary or
// xdotool run as child processes against it.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kt::test {

// The full path of a program found on PATH, or "".
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// A child process with extra environment variables (NAME=value; "NAME=" alone removes NAME), its
// standard output and error written to `outputPath` when one is given.
class Process {
public:
    Process(const std::vector<std::string>& argv, std::vector<std::string> env = {},
            const std::string& outputPath = {}) {
#if defined(__SANITIZE_ADDRESS__)
        // The game binary loads the GL and sound drivers, whose one-time allocations (some in libraries
        // unloaded before exit) LeakSanitizer would report as ours; our own code's leaks are found by
        // the in-process tests. Everything else the sanitizers check stays on.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                      "detect_leaks=0");
#endif
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& x : env)
                replaced |= x.substr(0, x.find('=')) == name;
            if (!replaced) environment.push_back(entry);
        }
        for (const std::string& x : env)
            if (x.back() != '=') environment.push_back(x);
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!outputPath.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int signal) const {
        if (pid_ > 0 && !done_) ::kill(pid_, signal);
    }
    // The exit code, or -1 if it did not end in time (it is killed) or died of a signal.
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(30)) {
        if (pid_ <= 0) return -1;
        const auto until = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                done_ = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool done_ = false;
};

// Runs a program to its end; its exit code.
inline int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                      const std::string& outputPath = {},
                      std::chrono::seconds timeout = std::chrono::seconds(30)) {
    Process p(argv, env, outputPath);
    return p.Wait(timeout);
}

// Xvfb on a display it picks itself (-displayfd), 1280x720x24, for the lifetime of the object.
class Xvfb {
public:
    Xvfb() {
        const std::string program = FindProgram("Xvfb");
        if (program.empty()) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> argv = {
            program, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // its chatter
        const bool spawned =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (!spawned) {
            ::close(fds[0]);
            pid_ = -1;
            return;
        }
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or "" when Xvfb is missing or did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A test suite whose tests share one Xvfb of their own, started before the suite's first test and
// stopped after its last. `Display()` is "" when Xvfb is missing or did not start.
class XvfbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new Xvfb(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static const std::string& Display() { return server_->display(); }

private:
    inline static Xvfb* server_ = nullptr;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a trace file, parsed; only those of `kind` when one is given.
inline std::vector<nlohmann::json> TraceLines(const std::string& path, const std::string& kind = {}) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (kind.empty() || j["kind"] == kind) lines.push_back(std::move(j));
    }
    return lines;
}

} // namespace kt::test
