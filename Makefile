# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test build test-sanitize fuzz-smoke install pictures clean web serve-web test-web

run:
	@scripts/setup.sh
	@$(MAKE) --no-print-directory build
	$(BUILD)/src/hosts/kalvendrome $(ARGS)

# The window and terminal tests drive real X and tmux sessions on a shared,
# busy machine: a test that fails is run again, up to three times in all.
test:
	@scripts/setup.sh test
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --repeat until-pass:3

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVENDROME_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

# The tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	@scripts/setup.sh test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKALVENDROME_SANITIZE=ON -DKALVENDROME_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j$(JOBS) --repeat until-pass:3

# A short fixed-seed run of every fuzz target on its corpus.
fuzz-smoke:
	@scripts/setup.sh test
	fuzz/run_all.sh build-fuzz

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The README's pictures, made again by the simulator.
pictures: build
	docs/make_pictures.sh $(BUILD)/src/hosts/sim/kalvendrome-sim docs/pictures

# The browser front end: a static site in $(WEB_BUILD)/site, built with
# emscripten; the simulator of the native build draws its icons.
WEB_BUILD ?= build-web
WEB_PORT ?= 8640
# Debian's emscripten finds its JavaScript modules only there.
web serve-web test-web: export NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)

web:
	@scripts/setup.sh web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVENDROME_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS) --target kalvendrome-sim
	emcmake cmake -S src/hosts/web -B $(WEB_BUILD) -DKALVENDROME_WERROR=ON -DKALVENDROME_SIM=$(abspath $(BUILD))/src/hosts/sim/kalvendrome-sim
	cmake --build $(WEB_BUILD) -j$(JOBS)

serve-web: web
	@echo "The clock is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The site in headless Chromium, driven by playwright-core.
test-web: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	cd tests/web && KALVENDROME_SITE=$(abspath $(WEB_BUILD))/site KALVENDROME_SIM=$(abspath $(BUILD))/src/hosts/sim/kalvendrome-sim node --test --test-concurrency=1 .

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz $(WEB_BUILD)
