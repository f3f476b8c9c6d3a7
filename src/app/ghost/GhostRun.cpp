/*
 * Simulates a ghost's ride in a child process and turns the track file it writes into a shared,
 * read-only track. The constructor makes a temporary folder and starts a thread on Run, which
 * spawns the child, polls it, loads the track and stores either that or an error. Run's results
 * are published through ready_, so a caller may poll ready() or block in Wait(). The destructor
 * sets stop_, joins the thread and only then deletes the folder the child was writing to.
 */
#include "app/ghost/GhostRun.h"

#include "app/ghost/GhostTrackFile.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kt {

namespace {

// Empty lines are dropped before counting: with 5 lines left and a count of 3, the loop starts at
// index 2. A file that cannot be opened gives an empty string.
std::string LastLines(const std::string& path, size_t count) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::string text;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : "; ") + lines[i];
    return text;
}

std::string& DefaultProgram() {
    static std::string program;
    return program;
}

} // namespace

// A failed read of the link leaves the path empty, and Run then reports that there is no game
// program. The constructor copies the path, so this has to run before the first GhostRun is made.
void GhostRun::RunGhostsWithThisProgram() {
    std::error_code error;
    DefaultProgram() = std::filesystem::read_symlink("/proc/self/exe", error).string();
}

GhostRun::GhostRun(std::string scene, std::string script, std::string program)
    : scene_(std::move(scene)), script_(std::move(script)), program_(std::move(program)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kickturn-ghost-XXXXXX").string();
    // mkdtemp fills in the X's within pattern itself. On failure folder_ stays empty, which Run
    // turns into an error.
    if (char* made = mkdtemp(pattern.data())) folder_ = made;
    if (program_.empty()) program_ = DefaultProgram();
    // Started last, because Run reads folder_ and program_ without a lock.
    thread_ = std::thread([this] { Run(); });
}

GhostRun::~GhostRun() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

const Result<std::shared_ptr<const GhostTrack>>& GhostRun::Wait() {
    if (thread_.joinable()) thread_.join();
    return *result_;
}

void GhostRun::Run() {
    const auto started = std::chrono::steady_clock::now();
    const auto finish = [&](Result<std::shared_ptr<const GhostTrack>> result) {
        result_.emplace(std::move(result));
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The release store comes after result_ and seconds_ are written, so a thread that sees
        // ready() return true sees both of them complete.
        ready_.store(true, std::memory_order_release);
    };
    const auto fail = [&](const std::string& why) {
        finish(LoadError{script_ + ": the ghost's ride did not run: " + why});
    };
    if (folder_.empty()) return fail("cannot make a temporary folder");
    if (program_.empty()) return fail("no game program to ride it with");
    const std::string track = folder_ + "/track.bin";
    const std::string log = folder_ + "/run.log";
    std::vector<std::string> args = {program_,  "sim",   "--scene",       scene_,
                                     "--input", script_, "--ghost-track", track};
    // These pointers reach into the strings of args, which must stay alive and unchanged until the
    // spawn. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The child's error output goes to the log, from which LastLines quotes when the run fails.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message uses that and not errno.
    if (spawned != 0) return fail("cannot start " + program_ + " (" + std::strerror(spawned) + ")");

    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop can look at stop_
        // about every 2 ms.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (stop_) {
            kill(pid, SIGTERM);
            // The blocking wait reaps the child, and the destructor cannot remove the folder
            // before it is gone.
            waitpid(pid, &status, 0);
            return fail("stopped");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string said = LastLines(log, 3);
        return fail((WIFEXITED(status) ? "it exited with " + std::to_string(WEXITSTATUS(status))
                                       : std::string("it was killed")) +
                    (said.empty() ? "" : ": " + said));
    }
    Result<GhostTrack> read = LoadGhostTrack(track);
    if (!read) return fail(read.error().message);
    finish(std::make_shared<const GhostTrack>(std::move(read).value()));
}

} // namespace kt
