#!/usr/bin/env python3
"""The layer checker on small trees: what it reports and what it lets pass."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parent / "check_layers.py"

# A tree whose includes all run downwards; each case adds files to it.
CLEAN = {
    "engine/math/Math.h": "#include <cmath>\n",
    "engine/core/World.h": '#include "engine/math/Math.h"\n#include "engine/services/Log.h"\n',
    "engine/core/World.cpp": '#include "engine/core/World.h"\n#include "Local.h"\n',
    "engine/core/Local.h": "",
    "engine/services/Log.h": "",
    "engine/scene/Scene.h": '#include "engine/core/World.h"\n',
    "engine/render/gl/Gl.cpp": '#include "engine/scene/Scene.h"\n#include "engine/render/Mesh.h"\n',
    "engine/render/Mesh.h": '#include "engine/nowhere/Generated.h"\n',
    "engine/runtime/Engine.cpp": '#include "engine/render/Mesh.h"\n',
    "game/skater/Rider.cpp": '#include "engine/runtime/Engine.h"\n#include "game/flow/Level.h"\n',
    "engine/runtime/Engine.h": "",
    "game/flow/Level.h": "",
    "app/main.cpp": '#include "game/skater/Rider.h"\n#include "app/sim/Sim.h"\n',
    "game/skater/Rider.h": "",
    "app/sim/Sim.h": '#include "engine/runtime/Engine.h"\n',
    "engine/ui/Widget.h": "",
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        src = Path(root) / "src"
        for name, text in files.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_text(text)
        done = subprocess.run([sys.executable, str(CHECKER), str(src)], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_runs_downwards_passes(self):
        self.assertEqual(run(CLEAN), (0, []))

    def test_reports_what_goes_upwards_or_round(self):
        cases = [
            (
                "core includes a subsystem",
                {"engine/core/World.cpp": '#include "engine/core/World.h"\n\n#include "engine/ui/Widget.h"\n'},
                ["src/engine/core/World.cpp:3: engine/core includes engine/ui, which is above it"],
            ),
            (
                "a subfolder's include counts for its folder",
                {"engine/render/gl/Gl.cpp": '#include "engine/ui/Widget.h"\n'},
                ["src/engine/render/gl/Gl.cpp:1: engine/render includes engine/ui, which is above it"],
            ),
            (
                "the engine includes the game",
                {"engine/scene/Scene.cpp": '#include "game/flow/Level.h"\n'},
                ["src/engine/scene/Scene.cpp:1: engine/scene includes game/flow, which is above it"],
            ),
            (
                "the game includes the app",
                {"game/flow/Level.cpp": '#include "app/sim/Sim.h"\n'},
                ["src/game/flow/Level.cpp:1: game/flow includes app/sim, which is above it"],
            ),
            (
                "two game folders include each other",
                {"game/flow/Level.h": '#include "game/skater/Rider.h"\n'},
                [
                    "include cycle: game/flow -> game/skater (src/game/flow/Level.h:1); "
                    "game/skater -> game/flow (src/game/skater/Rider.cpp:2)"
                ],
            ),
            (
                "an engine folder with no place",
                {"engine/time/Clock.h": '#include "engine/core/World.h"\n'},
                ["engine/time: an engine folder without a place in ENGINE_LAYERS (tools/check_layers.py)"],
            ),
        ]
        for label, extra, expected in cases:
            with self.subTest(label):
                code, lines = run({**CLEAN, **extra})
                self.assertEqual(code, 1)
                self.assertEqual(lines, expected)

    def test_a_cycle_inside_the_engine_is_reported_besides_the_upward_include(self):
        code, lines = run({**CLEAN, "engine/core/Find.h": '#include "engine/scene/Scene.h"\n'})
        self.assertEqual(code, 1)
        self.assertEqual(
            lines,
            [
                "src/engine/core/Find.h:1: engine/core includes engine/scene, which is above it",
                "include cycle: engine/core -> engine/scene (src/engine/core/Find.h:1); "
                "engine/scene -> engine/core (src/engine/scene/Scene.h:1)",
            ],
        )


if __name__ == "__main__":
    unittest.main()
