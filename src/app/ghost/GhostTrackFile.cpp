/*
 * Writes a ghost track to one binary file and reads it back. Both directions walk the fields in
 * the same order with fixed widths, so a change to the frame layout has to be made in the writer,
 * the reader and the byte counts together. The JSON header carries the names and the frame count,
 * from which the loader works out how many bytes must follow. Loading reports each problem it
 * finds as an error naming the file.
 */
#include "app/ghost/GhostTrackFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kt {

namespace {

constexpr char kMagic[8] = {'K', 'T', 'G', 'H', 'O', 'S', 'T', '1'};
// The bytes of one frame before its parts, and of one part.
constexpr size_t kFrameBytes = 8 + 4 + 10 * 4;
// Three floats of position and four of rotation. A frame takes 52 bytes before its parts, so one
// with 10 parts takes 52 + 10 * 28 = 332.
constexpr size_t kPartBytes = 7 * 4;

// Copies the value's bytes as they lie in memory, so the argument's type decides the width in the
// file. That is why callers cast sizes and flags to fixed-width integers.
template <class T> void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PutVec(std::string& out, const glm::vec3& v) { Put(out, v.x), Put(out, v.y), Put(out, v.z); }
void PutQuat(std::string& out, const glm::quat& q) {
    // Written by component name, so the file's order does not depend on how glm lays out a
    // quaternion.
    Put(out, q.x), Put(out, q.y), Put(out, q.z), Put(out, q.w);
}

// A cursor over bytes owned by the caller, which must outlive it. Get does not check the length:
// LoadGhostTrack compares left() with what it needs before reading on.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    template <class T> T Get() {
        T value{};
        // Copied and not cast, because at_ may fall on an offset that is not aligned for T.
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    glm::vec3 Vec() {
        glm::vec3 v;
        // The comma operator runs these reads from left to right; as arguments of one constructor
        // call their order would be unspecified.
        v.x = Get<float>(), v.y = Get<float>(), v.z = Get<float>();
        return v;
    }
    glm::quat Quat() {
        glm::quat q;
        q.x = Get<float>(), q.y = Get<float>(), q.z = Get<float>(), q.w = Get<float>();
        return q;
    }
    size_t left() const { return bytes_.size() - at_; }
    size_t at() const { return at_; }
    void Skip(size_t n) { at_ += n; }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// A missing key or an entry that is not a string throws a JSON exception, which LoadGhostTrack
// catches and reports as a bad header.
std::vector<std::string> Names(const nlohmann::json& header, const char* key) {
    std::vector<std::string> names;
    for (const auto& name : header.at(key))
        names.push_back(name.get<std::string>());
    return names;
}

} // namespace

Status SaveGhostTrack(const GhostTrack& track, const std::string& path) {
    const nlohmann::ordered_json header = {
        {"scene", track.scene},       {"body", track.bodyTemplate},         {"parts", track.partNames},
        {"states", track.stateNames}, {"groundings", track.groundingNames}, {"frames", track.frames.size()}};
    const std::string text = header.dump();
    std::string out(kMagic, sizeof kMagic);
    Put(out, static_cast<uint32_t>(text.size()));
    out += text;
    // Room for all frames at once, so the appends below need not grow the string again.
    out.reserve(out.size() + track.frames.size() * (kFrameBytes + track.partCount() * kPartBytes));
    for (size_t i = 0; i < track.frames.size(); ++i) {
        const GhostFrame& f = track.frames[i];
        Put(out, f.time);
        Put(out, static_cast<uint8_t>(f.present)), Put(out, f.state), Put(out, f.grounding);
        Put(out, static_cast<uint8_t>(f.rail));
        PutVec(out, f.position), PutVec(out, f.velocity), PutQuat(out, f.rotation);
        const GhostPose* poses = track.PosesOf(i);
        for (size_t p = 0; p < track.partCount(); ++p)
            PutVec(out, poses[p].position), PutQuat(out, poses[p].rotation);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing here flushes the buffer, so a write that fails only then still sets the stream's
    // state and is caught by the next test.
    if (file) file.close();
    if (!file) return LoadError{path + ": cannot write the ghost track (" + std::strerror(errno) + ")"};
    return Success();
}

Result<GhostTrack> LoadGhostTrack(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return LoadError{path + ": cannot read the ghost track (" + std::strerror(errno) + ")"};
    std::ostringstream buffer;
    buffer << file.rdbuf();
    const std::string bytes = buffer.str();
    const auto bad = [&](const std::string& problem) -> Result<GhostTrack> {
        return LoadError{path + ": not a ghost track: " + problem};
    };
    // The 8 bytes of the mark and 4 of the header's length must be there before the reader touches
    // them.
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return bad("it does not start with " + std::string(kMagic, sizeof kMagic));
    Reader in(bytes);
    in.Skip(sizeof kMagic);
    const uint32_t headerBytes = in.Get<uint32_t>();
    if (headerBytes > in.left()) return bad("its header is cut short");
    GhostTrack track;
    size_t frames = 0;
    try {
        const nlohmann::json header = nlohmann::json::parse(bytes.substr(in.at(), headerBytes));
        track.scene = header.at("scene").get<std::string>();
        track.bodyTemplate = header.at("body").get<std::string>();
        track.partNames = Names(header, "parts");
        track.stateNames = Names(header, "states");
        track.groundingNames = Names(header, "groundings");
        frames = header.at("frames").get<size_t>();
    } catch (const nlohmann::json::exception& e) {
        return bad(std::string("its header: ") + e.what());
    }
    in.Skip(headerBytes);
    const size_t perFrame = kFrameBytes + track.partCount() * kPartBytes;
    // The size must match exactly, so both a cut file and one with extra bytes are refused. Two
    // frames of 3 parts take 2 * (52 + 84) = 272 bytes.
    if (in.left() != frames * perFrame)
        return bad("it holds " + std::to_string(in.left()) + " bytes of frames where " +
                   std::to_string(frames) + " frames of " + std::to_string(track.partCount()) +
                   " parts take " + std::to_string(frames * perFrame));
    track.frames.resize(frames);
    track.poses.resize(frames * track.partCount());
    for (size_t i = 0; i < frames; ++i) {
        GhostFrame& f = track.frames[i];
        f.time = in.Get<double>();
        f.present = in.Get<uint8_t>() != 0;
        f.state = in.Get<uint8_t>();
        f.grounding = in.Get<uint8_t>();
        f.rail = in.Get<uint8_t>() != 0;
        f.position = in.Vec(), f.velocity = in.Vec(), f.rotation = in.Quat();
        // Poses of all frames lie in one flat array: with 10 parts, frame 2 starts at index 20.
        GhostPose* poses = track.poses.data() + i * track.partCount();
        for (size_t p = 0; p < track.partCount(); ++p)
            poses[p].position = in.Vec(), poses[p].rotation = in.Quat();
    }
    // Runs once everything is filled in; an empty text means that the track is accepted.
    if (std::string problem = track.Problem(); !problem.empty()) return bad(problem);
    return track;
}

} // namespace kt
