# The two commands of the README: `make run` and `make test`. `make help`
# lists every target.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
# Compiler and test processes at once; all cores unless set (JOBS=4).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
CONFIGURE = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVENDROME_WERROR=ON
# The builds' own make runs say nothing of the folders they enter.
MAKEFLAGS += --no-print-directory

# Runs the build commands $(2) for the folder $(1) as a line: what cmake
# and the compilers say goes to $(1)/build.log, shown (without its
# progress lines) when they fail.
define quietly
@mkdir -p $(1) && echo "build: $(1) (its output in $(1)/build.log)" && \
    { $(2); } >$(1)/build.log 2>&1 \
    || { grep -v '^\[ *[0-9]*%\]' $(1)/build.log; echo "build failed: all it said is in $(1)/build.log"; exit 1; }
endef
# Configures and builds $(1) of the native build quietly.
build_quietly = $(call quietly,$(BUILD),cmake -S . -B $(BUILD) $(CONFIGURE) && cmake --build $(BUILD) -j$(JOBS) $(1))

.PHONY: help run hall test build configure test-sanitize fuzz-smoke format-check lint bench bench-baseline install uninstall pictures clean web serve-web test-web

# Builds the clock alone and starts it. Its own endings, 1 (a flag fell)
# and 2 (Esc), are no failure of make's; any other code is. With
# --announce the window's voice, speech-dispatcher, comes too.
run:
	@scripts/setup.sh build $(if $(filter --announce%,$(ARGS)),speech)
	$(call build_quietly,--target kalvendrome)
	@$(BUILD)/src/hosts/kalvendrome $(ARGS); code=$$?; \
	case $$code in 0|1|2) ;; *) echo "kalvendrome ended with code $$code" >&2; exit $$code ;; esac

# A tournament hall on this machine: a local broker (MQTT on
# 127.0.0.1:1883, WebSockets on 9001) and the recorder, until Ctrl-C; it
# prints how to start the boards. HALL=name, HALL_PORT, HALL_WS_PORT.
hall:
	@scripts/setup.sh build hall
	$(call build_quietly,--target kalvendrome kalvendrome-hall)
	@scripts/hall.sh run $(BUILD)

# Every test once, one line for each group of them: what the configure
# and the build say goes to $(BUILD)/build.log (shown when they fail),
# the tests' to $(BUILD)/test.log. KALVENDROME_TESTS_SET_UP tells the
# tests that setup.sh has installed their packages: one that would skip
# for want of them fails instead.
test:
	@scripts/setup.sh build test hall
	$(call build_quietly,)
	@KALVENDROME_TESTS_SET_UP=1 scripts/run_tests.sh $(BUILD) $(JOBS)

configure:
	cmake -S . -B $(BUILD) $(CONFIGURE)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	@scripts/setup.sh build test hall
	$(call quietly,$(SANITIZE_BUILD),cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKALVENDROME_SANITIZE=ON \
	    -DKALVENDROME_WERROR=ON && cmake --build $(SANITIZE_BUILD) -j$(JOBS))
	@KALVENDROME_TESTS_SET_UP=1 ASAN_OPTIONS=detect_leaks=0 scripts/run_tests.sh $(SANITIZE_BUILD) $(JOBS)

# A short fixed-seed run of every fuzz target on its corpus.
fuzz-smoke:
	@scripts/setup.sh build fuzz
	fuzz/run_all.sh build-fuzz

# The C++ sources against .clang-format: what differs, and a failure.
format-check:
	@scripts/setup.sh format
	@scripts/check_format.sh

# clang-tidy over every C++ source the build compiles, with .clang-tidy:
# what it finds, and a failure.
lint:
	@scripts/setup.sh build test lint
	@$(MAKE) build
	scripts/lint.sh $(BUILD) $(JOBS)

# Every benchmark, printing its figures, then a table of them beside
# bench/baseline.json and their targets (bench/targets.txt), marked where
# one regressed or missed its target. The marks do not fail it.
bench:
	@scripts/setup.sh build bench hall
	$(call build_quietly,)
	bench/run_all.sh $(BUILD)

# The same, then its figures become bench/baseline.json (run on main's
# commit, then commit the file).
bench-baseline:
	@scripts/setup.sh build bench hall
	$(call build_quietly,)
	bench/run_all.sh --write-baseline $(BUILD)

# The build runs as the owner of the tree even under sudo, so that the
# build folder stays theirs.
install:
	@scripts/install.sh check $(BUILD) "$(PREFIX)"
	@scripts/setup.sh build install
	@scripts/install.sh as-owner $(MAKE) build BUILD=$(BUILD) JOBS=$(JOBS)
	@scripts/install.sh install $(BUILD) "$(PREFIX)"

# Removes what make install put in PREFIX (listed there), by default in
# the prefix of this build's last install, and the folders it made.
uninstall:
	@scripts/install.sh remove $(BUILD) "$(PREFIX)"

# The README's pictures, made again by the simulator.
pictures:
	@scripts/setup.sh build
	@cmake -S . -B $(BUILD) $(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target kalvendrome-sim
	docs/make_pictures.sh $(BUILD)/src/hosts/sim/kalvendrome-sim docs/pictures

# The browser front end: a static site in $(WEB_BUILD)/site, built with
# emscripten; the simulator of the native build draws its icons.
WEB_BUILD ?= build-web
WEB_PORT ?= 8640
# Debian's emscripten finds its JavaScript modules only there.
web serve-web test-web: export NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)

web:
	@scripts/setup.sh build web
	$(call build_quietly,--target kalvendrome-sim)
	$(call quietly,$(WEB_BUILD),emcmake cmake -S src/hosts/web -B $(WEB_BUILD) -DKALVENDROME_WERROR=ON \
	    -DKALVENDROME_SIM=$(abspath $(BUILD))/src/hosts/sim/kalvendrome-sim && cmake --build $(WEB_BUILD) -j$(JOBS))

# The port is tried before the build, and taken after it; the address is
# printed once the server listens there.
serve-web:
	@scripts/setup.sh build web
	@python3 scripts/serve_web.py --check $(WEB_PORT)
	@$(MAKE) web
	@python3 scripts/serve_web.py $(WEB_PORT) $(WEB_BUILD)/site

# The site in headless Chromium, driven by playwright-core, and in a
# visible one with Orca under Xvfb.
test-web: web
	@scripts/setup.sh web-test
	@KALVENDROME_TESTS_SET_UP=1 scripts/run_web_tests.sh $(WEB_BUILD)/site $(BUILD)/src/hosts/sim/kalvendrome-sim

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz $(WEB_BUILD)

# What each target does (make alone is make run).
help:
	@printf '  %-19s %s\n' \
	    "make run" "build the clock and start it (ARGS=s: Word Game Mode)" \
	    "make test" "build everything and run the tests" \
	    "make hall" "a tournament hall here: a local MQTT broker and its" \
	    "" "recorder (HALL=name)" \
	    "make install" "install the clock under /usr/local (sudo) or PREFIX" \
	    "" "(PREFIX=~/.local)" \
	    "make uninstall" "remove what make install put in PREFIX (by default" \
	    "" "where this build last installed)" \
	    "make web" "build the browser version into $(WEB_BUILD)/site/" \
	    "make serve-web" "serve it on http://127.0.0.1:$(WEB_PORT)/ (WEB_PORT=N)" \
	    "make test-web" "test it in headless Chromium, and with Orca (fetches" \
	    "" "its npm packages once)" \
	    "make test-sanitize" "the tests under Address- and UndefinedBehaviorSanitizer" \
	    "make fuzz-smoke" "a short fuzzing run of every fuzz target (clang)" \
	    "make format-check" "whether the C++ sources follow .clang-format (CI checks)" \
	    "make lint" "clang-tidy over every C++ source (.clang-tidy; CI checks)" \
	    "make bench" "every benchmark: its figures beside bench/baseline.json" \
	    "" "and their targets" \
	    "make bench-baseline" "the same, then its figures become bench/baseline.json" \
	    "make pictures" "the README's pictures, made again by the simulator" \
	    "make clean" "remove the build folders" \
	    "JOBS=N" "compilers and tests run at once (default: all $(shell nproc 2>/dev/null || echo 2) cores)"
	@echo "The targets that build first install the Debian packages they lack; the"
	@echo "README lists them."
