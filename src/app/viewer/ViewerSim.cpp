/*
 * Plays a replay from a seek point with no window and traces the rider after each frame. The trace
 * output is opened first, so a bad path fails before any ride is made.
 */
#include "app/viewer/ViewerSim.h"

#include "app/ride/SimTrace.h"
#include "app/viewer/ReplayViewer.h"

#include <cstdio>

namespace kt {

int RunViewerSim(const ViewerSimOptions& options) {
    TraceOutput output;
    if (std::string error; !output.Open(options.trace, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    ReplayViewer viewer({options.file, options.scene, options.dataDir});
    if (!viewer.Open() || !viewer.SeekTo(options.seek)) return viewer.exitCode();
    SimTrace trace(output.stream());
    const long long end =
        options.frames > 0 ? std::min(options.frames, viewer.totalFrames()) : viewer.totalFrames();
    while (viewer.frame() < end && viewer.ride().Continues()) {
        if (!viewer.StepOne()) break;
        // Brings the trace to the frame just run: after a seek to 100, the first step leaves
        // viewer.frame() at 101 and the line belongs to frame 100.
        while (trace.frame() < viewer.frame() - 1)
            trace.NextFrame();
        trace.WriteRider();
    }
    // A trace on standard output must not have the summary mixed into it.
    std::FILE* summaryOut = output.toStandardOutput() ? stderr : stdout;
    std::fprintf(summaryOut, "viewer: %s, seek to frame %lld, played to frame %lld of %lld\n",
                 viewer.scene().c_str(), options.seek, viewer.frame(), viewer.totalFrames());
    const int code = viewer.exitCode();
    viewer.Close();
    if (Status closed = output.Close(trace.writeError()); !closed) {
        std::fprintf(stderr, "%s\n", closed.error().message.c_str());
        return code != 0 ? code : 1;
    }
    return code;
}

} // namespace kt
