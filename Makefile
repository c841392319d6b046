# Front door. Every build is a CMake preset (CMakePresets.json); this file
# only strings the presets together and reports on them.
#
#   make test            install what is missing, then configure, build and
#                        test every preset; a failing preset does not stop
#                        the others, and the exit status says whether any
#                        failed
#   make test-<preset>   the same for one preset: native, native-asan,
#                        native-tsan, native-fuzz (a short replay of every
#                        fuzz target over its corpus), win32, win64
#   make build           configure and build every preset, no tests
#   make build-<preset>
#   make deps            install what is missing, nothing else
#   make demo            build the win32 build and run a short orvlog session
#                        against the controller simulator in a private Wine
#                        prefix (build/demo/wineprefix)
#   make clean           remove build/ (stopping the Wine prefixes first)
#
#   make fuzz            build the fuzz targets and fuzz each of them in turn;
#                        FUZZ_SECONDS (default 180) is the time of all of
#                        them together; inputs up to FUZZ_MAX_LEN bytes
#                        (default 12000) with libFuzzer's -len_control at
#                        FUZZ_LEN_CONTROL (default 0: long inputs from the
#                        start); prints executions, coverage and failures
#                        per target
#   make valgrind        the native behaviour tests under valgrind memcheck
#                        (not part of `make test`: it takes minutes)
#   make bench           preset native-bench: every benchmark of the hot paths
#                        beside its floor with the ratios and the targets met
#                        or not, then the peak heap of an unpacking; fails
#                        when a target is missed;
#                        BENCH_ARGS go to orv_bench (--repetitions=<n>,
#                        --min-seconds=<s>, Google Benchmark's own flags)
#   make sdk             the SDK of each Windows build, win32 and win64:
#                        build/sdk/OrvEventLog-<version>-<preset>/, a zip of
#                        it without debug/ and a -debug.zip of debug/ (root
#                        files, bin, debug, include, lib with the CMake
#                        package, manifests, docs); win64 builds win32 first
#   make bench-wine      the end-to-end figure under Wine: 100,000 events from
#                        the registered simulator through the registered
#                        component, in a private prefix (build/bench-wine);
#                        BENCH_BASELINE=<bin folder of another win32 build>
#                        sets this build's DLLs beside that one's, taking
#                        turns (BENCH_TURNS_BASELINE, default 3); fails when
#                        a target is missed
#   make bench-wine-sse2 the same figure of the win32 build with SSE2 (the
#                        product) and of one without it (build/win32-x87,
#                        ORV_X86_SSE2=OFF), taking turns in one run;
#                        BENCH_EVENTS (default 100000), BENCH_TURNS (runs
#                        of each build, default 2)
#   make bench-wine-orvlog orvlog.exe listing the simulator's log as JSON to
#                        a file and to /dev/null under Wine, beside the
#                        component reading the same log in place, turn by
#                        turn, then the same in one process (the judged
#                        rates); BENCH_ORVLOG_EVENTS (default 100000
#                        1000000), BENCH_TURNS_ORVLOG turns (default 6);
#                        fails when a target is missed
#   make bench-orvlog    the same natively, over the native-bench preset
#   make bench-wine-surrogate a 64-bit client reading BENCH_EVENTS events
#                        through the DLL surrogate (win32's DLLs) beside
#                        win64's DLLs in-process, in build/bench-surrogate
#   make bench-wine-automation BENCH_EVENTS events read through the vtable
#                        interface, the automation layer's Read and its
#                        ReadTable, late-bound; fails when Read is below 40 %
#                        or ReadTable below 60 % of the vtable rate
#
#   JOBS=<n>             parallel compile and test jobs (default: all cores)
#   CONFIGURE_ARGS=...   the arguments of every preset's configure; by
#                        default warnings are errors here
#                        (-DORV_WARNINGS_AS_ERRORS=ON), while the option is
#                        off for a build configured by hand

SHELL := /bin/bash

# win32 comes before win64: the side-by-side registration tests of win64
# register win32's DLLs beside its own.
PRESETS   := native native-asan native-tsan native-fuzz win32 win64
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR := build
CONFIGURE_ARGS ?= -DORV_WARNINGS_AS_ERRORS=ON
CMAKE     ?= cmake
CTEST     ?= ctest

.DEFAULT_GOAL := test
.PHONY: test build deps clean demo sdk fuzz valgrind bench bench-wine bench-wine-sse2 bench-wine-orvlog bench-orvlog \
        bench-wine-surrogate bench-wine-automation \
        $(addprefix test-,$(PRESETS)) $(addprefix build-,$(PRESETS))

deps:
	@scripts/install-deps.sh

# A single preset target checks the dependencies itself, unless `make test`
# or `make build` has done so already.
ifeq ($(ORV_DEPS_DONE),)
PRESET_PREREQ := deps
endif

# $(call orv_stages,<preset>,<stages>): run the stages of one preset in order,
# stop at the first that fails, and write each stage's time and result to
# build/<preset>.stages for the summary.
define orv_stages
mkdir -p $(BUILD_DIR); \
log=$(BUILD_DIR)/$(1).stages; : > "$$log"; \
for stage in $(2); do \
  case $$stage in \
    configure) cmd=($(CMAKE) --preset $(1) $(CONFIGURE_ARGS)) ;; \
    build)     cmd=($(CMAKE) --build --preset $(1) --parallel $(JOBS)) ;; \
    test)      cmd=($(CTEST) --preset $(1) --parallel $(JOBS)) ;; \
  esac; \
  echo "==> $(1): $${cmd[*]}"; \
  start=$$(date +%s); \
  if "$${cmd[@]}"; then status=ok; else status=FAILED; fi; \
  echo "$$stage $$(( $$(date +%s) - start ))s $$status" >> "$$log"; \
  if [ $$status != ok ]; then echo "==> $(1): $$stage FAILED"; exit 1; fi; \
done
endef

# $(call orv_all,<test|build>): every preset, each in its own make so that
# one failure does not stop the rest; then one summary line per preset.
define orv_all
failed=0; results=(); \
for p in $(PRESETS); do \
  if $(MAKE) --no-print-directory ORV_DEPS_DONE=1 $(1)-$$p; then r=PASS; else r=FAIL; failed=1; fi; \
  results+=("$$r $$p"); \
done; \
echo; echo "==== $(1) summary ===="; \
for result in "$${results[@]}"; do \
  set -- $$result; \
  stages=$$(awk '{ printf "%s%s %s%s", (NR > 1 ? ", " : ""), $$1, $$2, ($$3 == "ok" ? "" : " FAILED") }' \
            "$(BUILD_DIR)/$$2.stages" 2>/dev/null); \
  printf '%s  %-12s %s\n' "$$1" "$$2" "$$stages"; \
done; \
exit $$failed
endef

test: deps
	@$(call orv_all,test)

build: deps
	@$(call orv_all,build)

$(addprefix test-,$(PRESETS)): test-%: $(PRESET_PREREQ)
	@$(call orv_stages,$*,configure build test)

$(addprefix build-,$(PRESETS)): build-%: $(PRESET_PREREQ)
	@$(call orv_stages,$*,configure build)

demo:
	@JOBS=$(JOBS) scripts/demo.sh

sdk: $(PRESET_PREREQ)
	@JOBS=$(JOBS) scripts/make-sdk.sh

clean:
	@for p in $(BUILD_DIR)/*/wineprefix $(BUILD_DIR)/*/wineprefix-* \
	          $(BUILD_DIR)/*/sdk-client-test/wineprefix; do \
	  if [ -d "$$p" ]; then sh cmake/wine-prefix.sh cleanup "$(CURDIR)/$$p"; fi; \
	done
	rm -rf $(BUILD_DIR)

# ---------------------------------------------------------------------------
# Fuzzing: the CTest replays of preset native-fuzz, each run for its share of
# FUZZ_SECONDS. New inputs stay in build/native-fuzz/fuzz-work/, so that a
# later run goes on from them; a failing input is named in the output.
FUZZ_SECONDS ?= 180
# Inputs up to four whole records of the 3,000-character limit, reached
# from the start: libFuzzer's own length control would keep them at a few
# hundred bytes for the length of a run.
FUZZ_MAX_LEN     ?= 12000
FUZZ_LEN_CONTROL ?= 0

fuzz: $(PRESET_PREREQ)
	@$(call orv_stages,native-fuzz,configure build)
	@summary=$(CURDIR)/$(BUILD_DIR)/native-fuzz/fuzz-summary.txt; : > "$$summary"; \
	targets=$$($(CTEST) --preset native-fuzz -N | grep -c '_replay$$'); \
	per=$$(( $(FUZZ_SECONDS) / (targets > 0 ? targets : 1) )); [ $$per -gt 0 ] || per=1; \
	echo "==> fuzz: $$targets targets, $${per}s each"; \
	ORV_FUZZ_SECONDS=$$per ORV_FUZZ_SUMMARY="$$summary" \
	ORV_FUZZ_FLAGS="-max_len=$(FUZZ_MAX_LEN) -len_control=$(FUZZ_LEN_CONTROL)" \
	  $(CTEST) --preset native-fuzz --parallel 1 --timeout $$(( per + 120 )); status=$$?; \
	echo; echo "==== fuzz summary ===="; cat "$$summary"; exit $$status

# ---------------------------------------------------------------------------
# valgrind memcheck over the native behaviour tests, in a build of its own
# without sanitizers (valgrind and ASan do not mix).
VALGRIND_BUILD := $(BUILD_DIR)/valgrind

valgrind: $(PRESET_PREREQ)
	@$(CMAKE) -S . -B $(VALGRIND_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DORV_SANITIZER=none >/dev/null
	@$(CMAKE) --build $(VALGRIND_BUILD) --parallel $(JOBS)
	@sh tests/reliability/run-valgrind.sh $(VALGRIND_BUILD)/bin

# ---------------------------------------------------------------------------
# Benchmarks. Not part of `make test`: the figures depend on the machine.
# Each prints every target with its figure, and the target fails when one
# is missed (after all of its figures are printed). Run them on a quiet
# machine; orv_bench pins nothing itself.
BENCH_ARGS ?=

bench: $(PRESET_PREREQ)
	@$(CMAKE) --preset native-bench >/dev/null
	@$(CMAKE) --build --preset native-bench --parallel $(JOBS)
	@status=0; \
	$(BUILD_DIR)/native-bench/bin/orv_bench $(BENCH_ARGS) || status=1; \
	echo; \
	$(BUILD_DIR)/native-bench/bin/orv_bench_heap || status=1; \
	exit $$status

bench-wine: $(PRESET_PREREQ)
	@$(CMAKE) --preset win32 >/dev/null
	@$(CMAKE) --build --preset win32 --parallel $(JOBS) \
	    --target OrvEventLog OrvControllerSim orv_bench_wine
	@sh bench/run-bench-wine.sh "$(CURDIR)/$(BUILD_DIR)/win32/bin" \
	    "$(CURDIR)/$(BUILD_DIR)/bench-wine/wineprefix" $(BENCH_EVENTS) "$(BENCH_BASELINE)" \
	    $(or $(BENCH_TURNS_BASELINE),3)

X87_BUILD    := $(BUILD_DIR)/win32-x87
WINE_TARGETS := OrvEventLog OrvControllerSim orv_bench_wine
BENCH_EVENTS ?= 100000
BENCH_TURNS  ?= 2

# orvlog listing the simulator's log as JSON to a file and to /dev/null
# under Wine, beside the component reading the same log in place, turn by
# turn, at each size of BENCH_ORVLOG_EVENTS.
BENCH_ORVLOG_EVENTS ?= 100000 1000000
bench-wine-orvlog: $(PRESET_PREREQ)
	@$(CMAKE) --preset win32 >/dev/null
	@$(CMAKE) --build --preset win32 --parallel $(JOBS) --target $(WINE_TARGETS) orvlog \
	    orv_bench_orvlog
	@status=0; for events in $(BENCH_ORVLOG_EVENTS); do \
	  sh bench/run-bench-wine-orvlog.sh "$(CURDIR)/$(BUILD_DIR)/win32/bin" \
	    "$(CURDIR)/$(BUILD_DIR)/bench-wine/wineprefix" $$events $(or $(BENCH_TURNS_ORVLOG),6) || status=1; \
	done; exit $$status

bench-orvlog: $(PRESET_PREREQ)
	@$(CMAKE) --preset native-bench >/dev/null
	@$(CMAKE) --build --preset native-bench --parallel $(JOBS) --target orvlog \
	    orv_bench_in_place orv_bench_orvlog
	@status=0; for events in $(BENCH_ORVLOG_EVENTS); do \
	  sh bench/run-bench-orvlog.sh "$(CURDIR)/$(BUILD_DIR)/native-bench/bin" \
	    $$events $(or $(BENCH_TURNS_ORVLOG),6) || status=1; \
	done; exit $$status

bench-wine-sse2: $(PRESET_PREREQ)
	@$(CMAKE) --preset win32 >/dev/null
	@$(CMAKE) --build --preset win32 --parallel $(JOBS) --target $(WINE_TARGETS)
	@$(CMAKE) --preset win32 -B $(X87_BUILD) -DORV_X86_SSE2=OFF >/dev/null
	@$(CMAKE) --build $(X87_BUILD) --parallel $(JOBS) --target $(WINE_TARGETS)
	@sh bench/run-bench-wine-sse2.sh "$(CURDIR)/$(BUILD_DIR)/win32/bin" \
	    "$(CURDIR)/$(X87_BUILD)/bin" "$(CURDIR)/$(BUILD_DIR)/bench-wine/wineprefix" \
	    $(BENCH_EVENTS) $(BENCH_TURNS)

# A 64-bit client through the DLL surrogate: win32's DLLs registered in a
# 64-bit prefix of its own, beside win64's loaded in-process.
bench-wine-surrogate: $(PRESET_PREREQ)
	@$(CMAKE) --preset win32 >/dev/null
	@$(CMAKE) --build --preset win32 --parallel $(JOBS) \
	    --target OrvEventLog OrvControllerSim OrvEventLogPS OrvControllerSimPS
	@$(CMAKE) --preset win64 >/dev/null
	@$(CMAKE) --build --preset win64 --parallel $(JOBS) --target orv_bench_surrogate
	@sh bench/run-bench-wine-surrogate.sh "$(CURDIR)/$(BUILD_DIR)/win64" "$(CURDIR)/$(BUILD_DIR)/win32/bin" \
	    "$(CURDIR)/$(BUILD_DIR)/bench-surrogate/wineprefix" $(BENCH_EVENTS)

# The automation layer beside the vtable interface: the same events read
# through both, late-bound Read and ReadTable against their targets.
bench-wine-automation: $(PRESET_PREREQ)
	@$(CMAKE) --preset win32 >/dev/null
	@$(CMAKE) --build --preset win32 --parallel $(JOBS) \
	    --target OrvEventLog OrvControllerSim OrvEventLogAuto orv_bench_automation
	@sh bench/run-bench-wine-automation.sh "$(CURDIR)/$(BUILD_DIR)/win32/bin" \
	    "$(CURDIR)/$(BUILD_DIR)/bench-wine/wineprefix" $(BENCH_EVENTS)

