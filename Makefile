# Two commands for a fresh machine: `make run` and `make test`. Both install the Debian packages
# that are missing, configure and build first.

BUILD     ?= build
JOBS      ?= $(shell nproc)
PACKAGES  := cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-qpa-plugins \
             xvfb xauth clang libclang-rt-14-dev
WERROR    := $(if $(CI),ON,OFF)
SUDO      := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build test run demo demo-headless bench clean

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

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD)
