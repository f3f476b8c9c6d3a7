# Kickturn: the two commands of the README, and a few helpers.
#   make play   install what is missing, build, start the game in a window
#   make test   install what is missing, build, run every test
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

# Debian 12 packages the build needs. `deps` installs the ones not yet present.
PACKAGES = build-essential cmake pkg-config git \
           libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev \
           nlohmann-json3-dev libglm-dev libcli11-dev libsdl2-dev libbullet-dev \
           libsdl2-ttf-dev libepoxy-dev libopenal-dev libfontconfig-dev libstb-dev \
           xvfb xauth mesa-utils libgl1-mesa-dri libglx-mesa0 xdotool fonts-dejavu-core

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: play e2e test deps configure build bench test-asan format clean

# The game in a window from its start-up screen (keyboard, game controllers, touch). Needs a display; without one:
#   xvfb-run -a -s '-screen 0 1280x720x24' make play     or     SDL_VIDEODRIVER=offscreen make play
play: configure
	cmake --build $(BUILD) -j $(JOBS) --target kickturn
	./$(BUILD)/kickturn

# The windowed game's end-to-end tests alone (they start an Xvfb of their own).
e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -R '^(GameWindow|GameWithoutDisplay|WindowEvents)\.'

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target kt_bench
	./$(BUILD)/kt_bench

# Address and undefined-behaviour sanitizers, in a build folder of their own.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DKICKTURN_SANITIZE=ON -DKICKTURN_BENCH=OFF"

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD)
