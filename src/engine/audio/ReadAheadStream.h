// A stream read ahead on a worker thread, so that an expensive reader (music synthesised while it
// plays) never costs the frame that happens to need its next chunk.
//
// The worker keeps up to `depth` chunks of `chunkFrames` ready; the returned reader hands them out in
// order and waits only if the worker has fallen behind. The samples are exactly the wrapped reader's,
// in the same order, so the stream is as deterministic as its source. The worker stops when the stream
// ends or when the last copy of the returned reader is destroyed.
#pragma once

#include "engine/audio/AudioClipLibrary.h"

#include <cstddef>

namespace kt {

AudioStreamReader ReadAheadStream(AudioStreamReader source, int channels, size_t chunkFrames = 4096,
                                  size_t depth = 4);

} // namespace kt
