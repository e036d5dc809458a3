# Developer entry points. CI runs `make test` (see .ci/run).
#
#   make deps      install (as root) or name the missing Debian packages
#   make build     configure and build build/ (RelWithDebInfo, warnings are errors)
#   make example   build the library and the example client, then run it against a registry
#                  inside build/
#   make test      unit and client tests, again under ASan+UBSan, the threaded ones under TSan,
#                  then a short fuzz run
#   make fuzz      every libFuzzer target for FUZZ_SECONDS (default 60) seconds
#   make bench     Release benchmarks; table on the console, JSON in build-release/bench.json
#   make install   cmake --install build --prefix $(PREFIX)
#   make clean     remove the build folders

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := build
MAKEFLAGS += --no-print-directory

CMAKE ?= cmake
CTEST ?= ctest
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# Fuzzers run side by side; each is one process with up to 2 GB of RSS.
FUZZ_JOBS ?= $(shell n=$$(( $(JOBS) / 2 )); [ $$n -lt 1 ] && n=1; [ $$n -gt 4 ] && n=4; echo $$n)
TEST_FUZZ_SECONDS ?= 10

BUILD_DIR := build
ASAN_DIR := build-asan
TSAN_DIR := build-tsan
FUZZ_DIR := build-fuzz
BENCH_DIR := build-release

DEPS := cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev \
  libproj-dev proj-data libgeographiclib-dev libglu1-mesa-dev libxml2-dev zlib1g-dev \
  clang libclang-rt-14-dev binutils libeigen3-dev libboost-dev libshp-dev libgdal-dev libcgal-dev \
  libmicrohttpd-dev curl

# ctest fails when a configuration finds no tests at all, so an emptied test list cannot pass.
CTEST_FLAGS := --output-on-failure --no-tests=error -j $(JOBS)
SAN_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_ENV := TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
# The tests that run threads: whole suites named for it and single cases that start threads.
TSAN_TESTS := Threads|PerThread|EachThread|Concurrent|ThreadGlobals|SingletonFactory|CriticalSection|ClassObjects\.CanUnload

.PHONY: deps build example test test-default test-asan test-tsan fuzz bench install clean help

help:
	@sed -n '3,12p' $(firstword $(MAKEFILE_LIST)) | sed 's/^# \{0,1\}//'

deps:
	@if ! command -v dpkg-query >/dev/null 2>&1; then \
	  echo "deps: dpkg-query not found; cannot check packages, continuing" >&2; exit 0; \
	fi; \
	missing=""; \
	for p in $(DEPS); do \
	  [ "$$(dpkg-query -W -f='$${Status}' "$$p" 2>/dev/null || true)" = "install ok installed" ] \
	    || missing="$$missing $$p"; \
	done; \
	[ -z "$$missing" ] && exit 0; \
	if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	  echo "deps: installing$$missing"; \
	  apt-get update; \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	else \
	  echo "deps: missing packages; run:" >&2; \
	  echo "  sudo apt-get install$$missing" >&2; \
	  exit 1; \
	fi

# build/ keeps one object per library source, which link-level checks (nm) map back to sources.
# It compiles the benchmarks too (`make bench` runs them in a Release build of its own), so that
# a change that breaks one fails the build rather than the next measurement.
CONFIGURE_BUILD = $(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_WERROR=ON \
  -DVEXA_BATCH_LIBRARY=OFF -DVEXA_BENCH=ON

build: deps
	$(CONFIGURE_BUILD)
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

# The example builds only what it loads (the library and its resources; `make build` builds the
# tests too) and keeps its registry inside build/, so it never touches the user's own.
example: deps
	$(CONFIGURE_BUILD)
	$(CMAKE) --build $(BUILD_DIR) --target vexa_example -j $(JOBS)
	VEXA_REGISTRY="$(CURDIR)/$(BUILD_DIR)/example-registry" ./$(BUILD_DIR)/bin/vexa_example

# Every stage runs even when an earlier one failed, so one run reports everything (each with its
# time in seconds); the output
# ends with ctest's own summary lines (a failed run's last) and the exit status is non-zero
# when any stage failed. Under CI each stage's object files go once it has run, so the four
# builds never hold the disk at once.
test: deps
	@rm -f $(BUILD_DIR)/ctest.log $(BUILD_DIR)/ctest.ok $(ASAN_DIR)/ctest.log $(ASAN_DIR)/ctest.ok \
	  $(TSAN_DIR)/ctest.log $(TSAN_DIR)/ctest.ok
	@status=0; sum="$$(mktemp)"; trap 'rm -f "$$sum"' EXIT; \
	stage() { \
	  local name="$$1" dir="$$2"; shift 2; \
	  echo; echo "==> $$name"; \
	  local start=$$SECONDS; \
	  if "$$@"; then printf '  %-44s %5d s  passed\n' "$$name" $$((SECONDS - start)) >> "$$sum"; \
	  else printf '  %-44s %5d s  FAILED\n' "$$name" $$((SECONDS - start)) >> "$$sum"; status=1; fi; \
	  if [ -n "$${CI:-}" ] && [ -d "$$dir" ]; then \
	    find "$$dir" \( -name '*.o' -o -name '*.a' \) -delete; \
	    echo "  (CI: objects and archives of $$dir removed; $$(df -h . | awk 'NR==2 {print $$4}') free)"; \
	  fi; \
	}; \
	stage "tests ($(BUILD_DIR))" $(BUILD_DIR) $(MAKE) --no-print-directory test-default; \
	stage "tests under ASan+UBSan ($(ASAN_DIR))" $(ASAN_DIR) $(MAKE) --no-print-directory test-asan; \
	stage "threaded tests under TSan ($(TSAN_DIR))" $(TSAN_DIR) \
	  $(MAKE) --no-print-directory test-tsan; \
	stage "fuzzers, $(TEST_FUZZ_SECONDS) s each ($(FUZZ_DIR))" $(FUZZ_DIR) \
	  $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS); \
	echo; echo "==================== summary ===================="; \
	cat "$$sum"; \
	passed=""; failed=""; \
	for d in $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR); do \
	  log="$$d/ctest.log"; [ -f "$$log" ] || continue; \
	  if [ -f "$$d/ctest.ok" ]; then passed="$$passed $$d"; else failed="$$failed $$d"; fi; \
	done; \
	for d in $$passed $$failed; do \
	  echo; echo "---- ctest ($$d) ----"; \
	  sed -n '/tests passed, .* tests failed out of/,$$p' "$$d/ctest.log"; \
	done; \
	exit $$status

test-default: build
	@rm -f $(BUILD_DIR)/ctest.log $(BUILD_DIR)/ctest.ok
	cd $(BUILD_DIR) && $(CTEST) $(CTEST_FLAGS) 2>&1 | tee ctest.log
	@touch $(BUILD_DIR)/ctest.ok

# -O1 keeps the sanitized run quick while Debug keeps assertions on.
test-asan: deps
	@rm -f $(ASAN_DIR)/ctest.log $(ASAN_DIR)/ctest.ok
	$(SAN_ENV) $(CMAKE) -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVEXA_SANITIZE=ON -DVEXA_WERROR=ON
	$(SAN_ENV) $(CMAKE) --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(SAN_ENV) $(CTEST) $(CTEST_FLAGS) 2>&1 | tee ctest.log
	@touch $(ASAN_DIR)/ctest.ok

# Only what the threaded tests need is built (the test programs keep the files that define
# them), and only they run.
test-tsan: deps
	@rm -f $(TSAN_DIR)/ctest.log $(TSAN_DIR)/ctest.ok
	$(CMAKE) -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVEXA_TSAN=ON -DVEXA_WERROR=ON -DVEXA_TSAN_TESTS='$(TSAN_TESTS)'
	$(CMAKE) --build $(TSAN_DIR) --target vexa_unit_tests vexa_client_tests -j $(JOBS)
	cd $(TSAN_DIR) && $(TSAN_ENV) $(CTEST) $(CTEST_FLAGS) -R '$(TSAN_TESTS)' 2>&1 | tee ctest.log
	@touch $(TSAN_DIR)/ctest.ok

fuzz: deps
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_DIR) -DVEXA_FUZZ=ON -DVEXA_TESTS=OFF \
	  -DVEXA_EXAMPLES=OFF -DVEXA_WERROR=ON
	$(CMAKE) --build $(FUZZ_DIR) --target vexa_fuzzers -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: deps
	$(CMAKE) -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVEXA_BENCH=ON -DVEXA_TESTS=OFF \
	  -DVEXA_EXAMPLES=OFF
	$(CMAKE) --build $(BENCH_DIR) --target vexa_bench -j $(JOBS)
	VEXA_REGISTRY="$(CURDIR)/$(BENCH_DIR)/bench-registry" ./$(BENCH_DIR)/bin/vexa_bench \
	  --benchmark_out=$(BENCH_DIR)/bench.json --benchmark_out_format=json
	@awk -f bench/ratios.awk $(BENCH_DIR)/bench.json
	@echo "JSON: $(BENCH_DIR)/bench.json"

# Installs what `make build` built; it does not build, so `sudo make install` leaves build/ alone.
install:
	@[ -f $(BUILD_DIR)/cmake_install.cmake ] || { echo "install: run 'make build' first" >&2; exit 1; }
	$(CMAKE) --install $(BUILD_DIR) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(BENCH_DIR)
