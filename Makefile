# Two commands for a fresh machine: `make run` and `make test`. Both install the Debian packages
# that are missing, configure and build first.

BUILD     ?= build
JOBS      ?= $(shell nproc)
PACKAGES  := cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-qpa-plugins \
             libqt6opengl6-dev libgl1-mesa-dri libglx-mesa0 \
             nlohmann-json3-dev zlib1g-dev \
             xvfb xauth clang libclang-rt-14-dev desktop-file-utils shared-mime-info dpkg-dev
WERROR    := $(if $(CI),ON,OFF)
SUDO      := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build test test-release test-sanitize run demo demo-headless bench trig-check fuzz package clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCNCSIM_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# `make test`: the whole suite in the Release build, then once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the run).
test: test-release test-sanitize

test-release: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

SAN_BUILD ?= build-asan
SAN_ENV   := QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
             UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Warnings are errors in the Release build only: with the sanitizers on, g++ warns falsely about
# library code (-Wmaybe-uninitialized inside <regex> and <functional>).
test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCNCSIM_SANITIZE=address,undefined \
	  -DCNCSIM_BENCH=OFF -DCNCSIM_WERROR=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# `make bench`: builds in Release, generates the large programs and prints the speed table.
bench: deps
	bench/run_bench.sh

# `make trig-check`: SinF and CosF against their extended-precision formulation for all 2^32 float
# bit patterns, on every core (minutes). Built in Release in the benchmark's own build folder.
BENCH_BUILD ?= build-bench
trig-check: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCNCSIM_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target trig_exhaustive
	$(BENCH_BUILD)/bench/trig_exhaustive

# `make fuzz FUZZ_SECONDS=600`: the program fuzzer (clang, libFuzzer, ASan and UBSan) for a while,
# on inputs up to FUZZ_MAX_LEN bytes, drawing on the real image canvas. Its seeds: the hand-made
# inputs in fuzz/corpus, and every fixture program in every folder under tests/programs (whatever
# its extension: .cnc, .ngc, .nc, .gcode, ...; the expected logs, records, move tables and event
# lists left out) and every example, copied flat into $(FUZZ_BUILD)/seeds.
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 65536
# libFuzzer lets its length limit grow from the longest seed only while no new coverage turns up,
# which on this target kept it near 2.5 kB for a whole run: 0 lets inputs grow to FUZZ_MAX_LEN
# from the start (a larger number grows the limit slowly again).
FUZZ_LEN_CONTROL ?= 0
FUZZ_FLAGS   ?=
FUZZ_BUILD   ?= build-fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCNCSIM_FUZZ=ON -DCNCSIM_GUI=ON \
	  -DCNCSIM_BENCH=OFF -DCNCSIM_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target program_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus
	rm -rf $(FUZZ_BUILD)/seeds && mkdir -p $(FUZZ_BUILD)/seeds
	find tests/programs -mindepth 2 -type f ! -name '.*' ! -name '*.LOG' ! -name '*.records' \
	  ! -name '*.csv' ! -name '*.events' ! -name '*.py' | \
	  while read -r p; do cp "$$p" "$(FUZZ_BUILD)/seeds/$$(echo "$${p#tests/programs/}" | tr / _)"; done
	for p in examples/*.cnc examples/iso/*; do cp "$$p" "$(FUZZ_BUILD)/seeds/examples_$$(basename "$$p")"; done
	$(FUZZ_BUILD)/fuzz/program_fuzz $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds fuzz/corpus -dict=fuzz/cnc.dict \
	  -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) -len_control=$(FUZZ_LEN_CONTROL) \
	  -timeout=10 -rss_limit_mb=2048 $(FUZZ_FLAGS)

# `make run`: the window on the demo when there is a display and the window was built; otherwise
# the same program headless through cncsim-run, saying where the log and the picture went.
# Nothing is written next to the demo except its run log (examples/demo.LOG), as DRAW does.
DEMO      ?= $(CURDIR)/examples/demo.cnc
DEMO_PNG  ?= $(abspath $(BUILD))/demo.png

run: build
	@if [ -x $(BUILD)/cncsim ] && [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "Starting the window on $(DEMO)"; \
	  $(BUILD)/cncsim "$(DEMO)"; \
	else \
	  if [ -x $(BUILD)/cncsim ]; then \
	    echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): running the demo headless with cncsim-run."; \
	  else \
	    echo "The window ($(BUILD)/cncsim) is not built: running the demo headless with cncsim-run."; \
	  fi; \
	  $(MAKE) --no-print-directory demo-headless; \
	fi

# The demo without a window, always: `make demo`.
demo: build demo-headless

demo-headless:
	$(BUILD)/cncsim-run --png "$(DEMO_PNG)" "$(DEMO)"
	@echo "Run log: $(basename $(DEMO)).LOG"
	@echo "Drawing: $(DEMO_PNG)"

# `make package`: the Debian package (both binaries, desktop entry, icon, MIME type) in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/*.deb

clean:
	rm -rf $(BUILD)
