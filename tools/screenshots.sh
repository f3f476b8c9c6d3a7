#!/usr/bin/env bash
# Screenshots of the ride as a player sees it, under Xvfb (Mesa llvmpipe); 1280x720 unless named.
# Each file, the moment it shows, and the ride that reaches it (frame numbers from 0, as in the trace):
#
#   landing_low.png       "Park": the 540 nosegrab's landing in the halfpipe at the camera's lowest point
#                         (landing at 287, dip and punch deepest at 307; content/scripts/park_halfpipe_airs.json)
#   spin.png              "Park": mid-air in that 540, the spin burst round the rider (frame 215)
#   grab.png              "Park", mega ramp: a nosegrab over the gap, the kicker and the landing below
#                         (content/scripts/mega_jump.json from the roll-in's deck, frame 200; the scene is
#                         Park with the rider and the camera rig moved together to the roll-in, PARK_AT)
#   mega_landing.png      the same ride, 4 frames after touching down on the landing (frame 248)
#   coping_grind.png      "Park": a grind along the halfpipe's far coping (content/scripts/park_coping_grind.json,
#                         grinding from 122 to 154; frame 140)
#   coping_end.png        "Park": that grind's end: off the coping's end, a crash (frame 175)
#   crash_board.png       "Park": the hardcore ride's crash on a held grab (content/scripts/park_crash.json,
#                         crash at 287): the board, a body of its own, slides down the wall beside the
#                         ragdoll (frame 307)
#   rail_grind.png        "rail": a grind along the test park's rail (tools/traces/ride_rail_grind.json,
#                         grinding from 74 to 148; frame 110)
#   ragdoll.png           "Park": the hardcore ride's crash on a held grab, the ragdoll on the transition
#                         (content/scripts/park_crash.json, frame 347); respawn.png: "Pump" after it, frame 500
#   verdict_800x600.png, verdict_2560x1080.png
#                         "Park": the landing verdict of the 540 (frame 302) in a 4:3 and a 21:9 window
#   touch_2560x1080.png, touch_1080x1920.png
#                         "Park" with --touch: the steering stick and the pump button, 21:9 and portrait
#   halfpipe.png, halfpipe_air.png   "halfpipe": the same halfpipe ride, riding (frame 100) and in the 540 (200)
#   bowl.png, bowl_wall.png          "bowl": the same ride round the bowl (frames 120 and 290)
#   park_bowl_air.png     "Park" from the bowl's deck: that ride out of Park's bowl, in the air (frame 150)
#   park_north.png        "Park" from the north quarter pipe's deck, rolling away from it (frame 60)
#   tutorial_air.png      "Tutorial": the pumped air over the big pipe's far coping (content/scripts/tutorial_pump.json,
#                         frame 160)
#   bowlpark.png          "BowlPark": the ride down into the deep bowl from its deck (park_halfpipe_airs.json, frame 120)
#   plaza.png             "Plaza": rolling out from the quarter pipe towards the rails and ledges (the same
#                         script, frame 200)
#   vertpark.png          "VertPark": the 360 over the vert ramp's coping (the same script, frame 200)
#   start.png             "Start": the start-up bar filling (frame 60)
#   menu.png, rider_page.png, levels_locked.png, loading.png, level_target.png, level_complete.png,
#   levels_open.png       the pad playthrough (content/scripts/playthrough_pad.json from "Start"): the main
#                         menu (190), the rider's page (250), the level list on level 1 with levels 2 to 4
#                         locked (340), the loading screen (400), level 1 with its target (800), the
#                         level-complete page (1440), the list again with level 2 open (1700)
#   settings_en.png, settings_de.png, settings_de_800x600.png
#                         "MainMenu": the settings page opened by its button, in English and German
#   toast_unlock.png      "Plaza": the first of three unlock toasts after the long rail's 26 m grind (712)
#   achievements_en.png, achievements_de.png, achievements_de_800x600.png
#                         "MainMenu": the achievements page over the statistics of that ride and the bowl's
#                         360 and 11 m coping grind
#   camera_standard.png, camera_close.png, camera_high.png, camera_low.png, camera_fov90.png
#                         "Park" 100 frames into a drop-in with each camera preset, and at 90 degrees
#   ghost.png             "Park" ridden beside its kept best run (the pad playthrough's level 1)
#   viewer_rig.png, viewer_orbit.png, viewer_tripod.png
#                         the replay viewer paused at frame 400 of a ride with each camera
#   tut_pad_*.png         "Tutorial": the controller tutorial's panels, each 30 frames after its stage begins
#                         (content/scripts/tutorial_controller.json; welcome from a ride that waits)
#   tut_touch_*.png       "Tutorial" with --touch: the touch tutorial's panels (content/scripts/tutorial_touch.json)
#   trainer_press.png, trainer_release.png
#                         "Tutorial": the pump trainer's press prompt (frame 91) and release prompt in slow
#                         motion (300) (content/scripts/pump_trainer.json)
#   body_0..3.png         "MainMenu": the rider's page with each of the four bodies
#
#   gallery_*_1280x720.png, gallery_*_1920x1080.png
#                         "UIGallery" (content/scripts/ui_gallery.json, a board every 4 s at 60 Hz):
#                         tweens_mid (frame 12: the depth pops of Punch and GlitchGlow, the SpreadFlash
#                         blur and glow, the glitch), tweens_mid2 (30: the slides, scales, the glitch),
#                         tweens_in (200: every element entered), pages_mid (262: "Menu Apply" pressed
#                         at 250, the page entering, its punch and glitch-glow popping from depth),
#                         pages_in (330: the page entered, the Varnix world texts), pages_out (395: the
#                         exit after the press at 380), small (560: the credits rolling, the text box)
#
#   tools/screenshots.sh [OUT_DIR] [BUILD_DIR]     (defaults: screenshots, build)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-screenshots}
BIN=${2:-build}/kickturn
[ -x "$BIN" ] || { echo "no $BIN: build first (make build)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb xauth)"; exit 1; }
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Runs the game in a window of SIZE (WIDTHxHEIGHT) on a screen of that size: SIZE SCENE ARGS...
W() {
    local size=$1 scene=$2
    shift 2
    xvfb-run -a -s "-screen 0 ${size}x24" "$BIN" --scene "$scene" --uncapped --windowed "$size" "$@"
}
X() { W 1280x720 "$@"; }

# "Park" with its rider and camera rig moved together to another start (x y z, yaw in degrees): the
# rig keeps the offset to the rider it is given in the scene, so the ride starts there as it would in
# Park. Writes WORK/Park_NAME.json: PARK_AT NAME x y z yaw
PARK_AT() {
    python3 - content/scenes/Park.json "$WORK/Park_$1.json" "${@:2}" <<'EOF'
import json, sys
source, target = sys.argv[1], sys.argv[2]
x, y, z, yaw = (float(v) for v in sys.argv[3:7])
scene = json.load(open(source))
rider = next(o for o in scene["objects"] if o.get("name") == "Rider")
shift = [x - rider["position"][0], y - rider["position"][1], z - rider["position"][2]]
for o in scene["objects"]:
    if o.get("name") in ("Rider", "Camera Rig"):
        o["position"] = [o["position"][i] + shift[i] for i in range(3)]
rider["euler"] = [0, yaw, 0]
json.dump(scene, open(target, "w"), indent=1)
EOF
}
PARK_AT mega 34 7 -42.3 0    # the mega ramp's roll-in deck
PARK_AT bowl -5 0 22.1 0     # the bowl's deck, facing in
PARK_AT north 20 2 40.75 180 # the north quarter pipe's deck, facing in

AIRS=content/scripts/park_halfpipe_airs.json
X Park --input $AIRS --screenshot-at "215:$OUT/spin.png" --screenshot-at "307:$OUT/landing_low.png" --frames 308
X "$WORK/Park_mega.json" --input content/scripts/mega_jump.json --screenshot-at "200:$OUT/grab.png" \
  --screenshot-at "248:$OUT/mega_landing.png" --frames 249
X Park --input content/scripts/park_coping_grind.json --screenshot-at "140:$OUT/coping_grind.png" \
  --screenshot-at "175:$OUT/coping_end.png" --frames 176
X rail --input tools/traces/ride_rail_grind.json --screenshot-at "110:$OUT/rail_grind.png" --frames 111
X Park --input content/scripts/park_crash.json --screenshot-at "307:$OUT/crash_board.png" \
  --screenshot-at "347:$OUT/ragdoll.png" \
  --screenshot-at "500:$OUT/respawn.png" --frames 501
W 800x600 Park --input $AIRS --screenshot-at "302:$OUT/verdict_800x600.png" --frames 303
W 2560x1080 Park --input $AIRS --screenshot-at "302:$OUT/verdict_2560x1080.png" --frames 303
W 2560x1080 Park --touch --frames 30 --screenshot "$OUT/touch_2560x1080.png"
W 1080x1920 Park --touch --frames 30 --screenshot "$OUT/touch_1080x1920.png"
X halfpipe --input $AIRS --screenshot-at "100:$OUT/halfpipe.png" --screenshot-at "200:$OUT/halfpipe_air.png" \
  --frames 201
X "$WORK/Park_bowl.json" --input $AIRS --screenshot-at "150:$OUT/park_bowl_air.png" --frames 151
X "$WORK/Park_north.json" --input $AIRS --screenshot-at "60:$OUT/park_north.png" --frames 61
X bowl --input $AIRS --screenshot-at "120:$OUT/bowl.png" --screenshot-at "290:$OUT/bowl_wall.png" --frames 291
X Tutorial --input content/scripts/tutorial_pump.json --screenshot-at "160:$OUT/tutorial_air.png" --frames 161
X BowlPark --input $AIRS --screenshot-at "120:$OUT/bowlpark.png" --frames 121
X Plaza --input $AIRS --screenshot-at "200:$OUT/plaza.png" --frames 201
X VertPark --input $AIRS --screenshot-at "200:$OUT/vertpark.png" --frames 201
X Start --frames 61 --screenshot-at "60:$OUT/start.png" --input content/scripts/playthrough_pad.json
shots=()
for moment in 190:menu 250:rider_page 340:levels_locked 400:loading 800:level_target 1440:level_complete \
              1700:levels_open; do
    shots+=(--screenshot-at "${moment%%:*}:$OUT/${moment#*:}.png")
done
X Start --input content/scripts/playthrough_pad.json "${shots[@]}" --frames 1701
for lang in en de; do
    echo '{"dt": 0.016666666666666666, "settings": {"Language": "'$lang'"}, "segments": [{"ticks": 60},
      {"ticks": 1, "click": "Menu/Btn_Settings"}, {"ticks": 60}]}' > "$WORK/settings_$lang.json"
    X MainMenu --input "$WORK/settings_$lang.json" --screenshot-at "115:$OUT/settings_$lang.png" --frames 116
done
W 800x600 MainMenu --input "$WORK/settings_de.json" --screenshot-at "115:$OUT/settings_de_800x600.png" --frames 116
# Achievements: the unlock toasts of the long rail's 26 m grind (three at once, one after the other),
# then the main menu's page over the statistics the bowl and rail rides left, in English and German.
X Plaza --input content/scripts/plaza_long_rail.json --data-dir "$WORK/ach" \
  --screenshot-at "712:$OUT/toast_unlock.png" --frames 713
"$BIN" sim --scene BowlPark --input content/scripts/achievements_ride.json --data-dir "$WORK/ach" >/dev/null
for lang in en de; do
    echo '{"dt": 0.016666666666666666, "settings": {"Language": "'$lang'"}, "segments": [{"ticks": 60},
      {"ticks": 1, "click": "Menu/Btn_Achievements"}, {"ticks": 100}]}' > "$WORK/ach_$lang.json"
done
ach_shot() { # SIZE LANGUAGE FILE: each in a copy, so every shot starts from the same statistics
    rm -rf "$WORK/ach_run" && cp -r "$WORK/ach" "$WORK/ach_run"
    W "$1" MainMenu --data-dir "$WORK/ach_run" --input "$WORK/ach_$2.json" --screenshot-at "150:$OUT/$3" --frames 151
}
ach_shot 1280x720 en achievements_en.png
ach_shot 1280x720 de achievements_de.png
ach_shot 800x600 de achievements_de_800x600.png
# Camera presets: Park 120 frames after the drop-in with each preset, and Standard at 90 degrees.
for preset in 0:standard 1:close 2:high 3:low; do
    echo '{"dt": 0.02, "settings": {"CameraPreset": '${preset%%:*}'}, "segments": [{"ticks": 2},
      {"ticks": 1, "hold": ["Drop In"]}, {"ticks": 120}]}' > "$WORK/preset.json"
    X Park --input "$WORK/preset.json" --screenshot-at "100:$OUT/camera_${preset#*:}.png" --frames 101
done
echo '{"dt": 0.02, "settings": {"CameraFov": 90}, "segments": [{"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]},
  {"ticks": 120}]}' > "$WORK/fov.json"
X Park --input "$WORK/fov.json" --screenshot-at "100:$OUT/camera_fov90.png" --frames 101
# Ghosts: level 1 of the pad playthrough kept as Park's best run, then a ride of Park beside it.
"$BIN" sim --scene Start --input content/scripts/playthrough_pad.json --data-dir "$WORK/ghost" >/dev/null
X Park --data-dir "$WORK/ghost" --input $AIRS --screenshot-at "150:$OUT/ghost.png" --frames 151
# The replay viewer paused 400 frames into a ride, with each of its cameras.
for camera in rig orbit tripod; do
    X Park --replay $AIRS --seek 400 --paused --camera $camera --frames 5 --screenshot "$OUT/viewer_$camera.png"
done
# The first frame of each named stage in a scripted ride's log lines: SCENE SCRIPT PREFIX STAGE...
stage_frames() {
    local scene=$1 script=$2 prefix=$3
    shift 3
    "$BIN" sim --scene "$scene" --input "$script" --trace - 2>/dev/null | python3 -c '
import json, sys
prefix, stages, seen = sys.argv[1], sys.argv[2:], {}
for line in sys.stdin:
    j = json.loads(line)
    if j["kind"] == "log" and j["text"].startswith(prefix):
        name = j["text"][len(prefix):]
        if name in stages and name not in seen: seen[name] = j["frame"]
print(" ".join("%d:%s" % (seen[s], s) for s in stages if s in seen))' "$prefix" "$@"
}
# Screenshots 30 frames into each stage: OUT_PREFIX SCENE SCRIPT PREFIX STAGE... (extra args in EXTRA)
stage_shots() {
    local out=$1 scene=$2 script=$3 prefix=$4 last=0
    shift 4
    shots=()
    for moment in $(stage_frames "$scene" "$script" "$prefix" "$@"); do
        local frame=$((${moment%%:*} + 30))
        shots+=(--screenshot-at "$frame:$OUT/${out}_${moment#*:}.png")
        [ $frame -gt $last ] && last=$frame
    done
    X "$scene" "${EXTRA[@]}" --input "$script" "${shots[@]}" --frames $((last + 1))
}
echo '{"dt": 0.016666666666666666, "segments": [{"ticks": 60}]}' > "$WORK/wait.json"
X Tutorial --input "$WORK/wait.json" --screenshot-at "50:$OUT/tut_pad_Welcome.png" --frames 51
EXTRA=()
stage_shots tut_pad Tutorial content/scripts/tutorial_controller.json "---- " DropIn AssistedPumping Steering \
    Tricks Grinding Done
EXTRA=(--touch)
X Tutorial --touch --input "$WORK/wait.json" --screenshot-at "50:$OUT/tut_touch_Welcome.png" --frames 51
stage_shots tut_touch Tutorial content/scripts/tutorial_touch.json "---- Touch Tutorial: " HowToPump \
    HowToRelease Pumping Tricks Steering Done
X Tutorial --input content/scripts/pump_trainer.json --screenshot-at "91:$OUT/trainer_press.png" \
  --screenshot-at "300:$OUT/trainer_release.png" --frames 301
for body in 0 1 2 3; do
    echo '{"dt": 0.016666666666666666, "settings": {"Body": '$body'}, "segments": [{"ticks": 60},
      {"ticks": 1, "submit": true}, {"ticks": 90}]}' > "$WORK/body_$body.json"
    X MainMenu --input "$WORK/body_$body.json" --screenshot-at "150:$OUT/body_$body.png" --frames 151
done
for size in 1280x720 1920x1080; do
    shots=()
    for moment in 12:tweens_mid 30:tweens_mid2 200:tweens_in 262:pages_mid 330:pages_in 395:pages_out 560:small; do
        shots+=(--screenshot-at "${moment%%:*}:$OUT/gallery_${moment#*:}_$size.png")
    done
    W $size UIGallery --input content/scripts/ui_gallery.json "${shots[@]}" --frames 561
done
ls -1 "$OUT"
