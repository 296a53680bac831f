# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
CONFIGURE = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVENDROME_WERROR=ON

.PHONY: run test build configure test-sanitize fuzz-smoke bench install pictures clean web serve-web test-web

# Builds the clock alone and starts it. Its own endings, 1 (a flag fell)
# and 2 (Esc), are no failure of make's; any other code is.
run:
	@scripts/setup.sh build
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) $(CONFIGURE) >$(BUILD)/configure.log 2>&1 \
	    || { cat $(BUILD)/configure.log; exit 1; }
	@cmake --build $(BUILD) -j$(JOBS) --target kalvendrome
	@$(BUILD)/src/hosts/kalvendrome $(ARGS); code=$$?; \
	case $$code in 0|1|2) ;; *) echo "kalvendrome ended with code $$code" >&2; exit $$code ;; esac

# Tests that drive a real X server or tmux (label "live") share the
# machine's timing with everything else running: only they get a second
# and third try. Every other test passes the first time or fails.
test:
	@scripts/setup.sh build test
	@$(MAKE) --no-print-directory build
	@scripts/run_tests.sh $(BUILD) $(JOBS)

configure:
	cmake -S . -B $(BUILD) $(CONFIGURE)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	@scripts/setup.sh build test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKALVENDROME_SANITIZE=ON -DKALVENDROME_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	@ASAN_OPTIONS=detect_leaks=0 scripts/run_tests.sh $(SANITIZE_BUILD) $(JOBS)

# A short fixed-seed run of every fuzz target on its corpus.
fuzz-smoke:
	@scripts/setup.sh build fuzz
	fuzz/run_all.sh build-fuzz

# Every benchmark, printing its figures (they judge nothing).
bench:
	@scripts/setup.sh build bench
	@$(MAKE) --no-print-directory build
	bench/run_all.sh $(BUILD)

install:
	@scripts/setup.sh build install
	@$(MAKE) --no-print-directory build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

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
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) $(CONFIGURE) >$(BUILD)/configure.log 2>&1 \
	    || { cat $(BUILD)/configure.log; exit 1; }
	cmake --build $(BUILD) -j$(JOBS) --target kalvendrome-sim
	emcmake cmake -S src/hosts/web -B $(WEB_BUILD) -DKALVENDROME_WERROR=ON -DKALVENDROME_SIM=$(abspath $(BUILD))/src/hosts/sim/kalvendrome-sim
	cmake --build $(WEB_BUILD) -j$(JOBS)

serve-web: web
	@echo "The clock is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The site in headless Chromium, driven by playwright-core.
test-web: web
	@scripts/run_web_tests.sh $(WEB_BUILD)/site $(BUILD)/src/hosts/sim/kalvendrome-sim

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz $(WEB_BUILD)
