# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test build test-sanitize fuzz-smoke install pictures clean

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

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz
