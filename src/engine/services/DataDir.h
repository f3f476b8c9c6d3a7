// Where the game keeps what it writes for the player: settings, replays, logs.
//
// One folder per user, found from the environment the way desktop programs on Linux expect it, and
// created on first use. Called at start-up, before anything is opened there.
#pragma once

#include <string>

namespace kt {

// The user's data folder: $KICKTURN_DATA_DIR if set and non-empty; else $XDG_DATA_HOME/kickturn when that
// is an absolute path (relative values are ignored, as the XDG base directory rules ask); else
// $HOME/.local/share/kickturn (the password database's home when HOME is unset or empty). Created with its
// parents if missing. The path is returned even when it could not be created: whoever opens a file there
// reports the failure with the reason from that attempt.
std::string UserDataDir();

} // namespace kt
