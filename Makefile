# Thin wrapper around CMake + Ninja for the README's commands.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# The tests that use threads: GoogleTest suites whose name begins with "Threaded".
THREAD_TESTS ?= (^|[./])Threaded
FUZZ_BUILD ?= build-fuzz
# Seconds of fuzzing per target (the costly targets of fuzz/time-shares run a multiple of it):
# every target runs, and `.ci/run` stays within its half hour.
FUZZ_SECONDS ?= 20
# Leaks, static objects used before their initialiser ran, stack frames used after they
# returned.
ASAN_RUN_OPTIONS = detect_leaks=1:abort_on_error=1:check_initialization_order=1:$\
	detect_stack_use_after_return=1

.PHONY: deps build test test-asan test-tsan fuzz demo bench format clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=$(ASAN_RUN_OPTIONS) UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tsan.supp \
		ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R '$(THREAD_TESTS)'

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The print dialog played by pdehost over every plug-in bundle built, on the sample PPD: each
# panel's calls and summary lines, the print settings ticket and the job-data records.
# Guardpane needs a CUPS queue of its own: scripts/demo-guardpane runs it on a private scheduler.
# The first run builds everything, the tests too, with JOBS jobs at once.
demo: build
	$(BUILD)/tools/pdehost/pdehost $(sort $(filter-out %/Guardpane.plugin,$(wildcard $(BUILD)/bundles/*.plugin)))
	@echo; echo "== Quirepane with a mixed-media setup made in the Mixed Media window and its sheets"
	$(BUILD)/tools/pdehost/pdehost $(QUIREPANE_DEMO) $(BUILD)/bundles/Quirepane.plugin
	@echo; echo "== Quirepane restoring saved settings of 10,005 blank sheets: a setup keeps 10,000,"
	@echo "   and the user is told (only the run's alerts and the entries kept are shown)"
	scripts/demo-quirepane-cut $(BUILD)
	@echo; echo "== Shiftpane with the image shift on and the front offsets X 5 mm and Y -3 mm: the"
	@echo "   job carries them in hundredths of a point (*KWImageFrontX 1417, *KWImageFrontY -850)"
	$(BUILD)/tools/pdehost/pdehost --set ImSh:4225=1 --set ImSh:4203=5 --set ImSh:4204=-3 \
		$(BUILD)/bundles/Shiftpane.plugin
	@echo; echo "== Gaugepane: an address no server answers, OK in the alert asks again; then the"
	@echo "   simulated server 127.0.0.7, with what it draws"
	rm -rf $(BUILD)/demo-home
	$(BUILD)/tools/pdehost/pdehost --home $(BUILD)/demo-home --answer paed:0=127.0.0.99 \
		--answer ok --wait KWFe --answer ok --answer paed:0=127.0.0.7 --answer ok --wait KWFe \
		--drawing $(BUILD)/bundles/Gaugepane.plugin
	@echo; echo "== Tintpane without a colour server: expert colour, spot colours off in its dialog"
	rm -rf $(BUILD)/demo-home-tintpane
	$(BUILD)/tools/pdehost/pdehost --home $(BUILD)/demo-home-tintpane --wait KWFe \
		--set sRd1:302=1 --click Cntl:108 --answer JXSE:207=2 --answer ok \
		$(BUILD)/bundles/Tintpane.plugin
	@echo; echo "== Tintpane against the simulated colour server 127.0.0.2, grayscale"
	rm -rf $(BUILD)/demo-home-tintpane
	$(BUILD)/tools/pdehost/pdehost --home $(BUILD)/demo-home-tintpane --wait KWFe \
		--set bidi:0=1 --answer paed:0=127.0.0.2 --answer ok --wait KWFe --set sRd1:303=1 \
		$(BUILD)/bundles/Tintpane.plugin
	@echo; echo "== Tintpane against a colour server whose feature list never comes: the fetch ends"
	@echo "   at its bound with the alert, and the job keeps the expert settings"
	rm -rf $(BUILD)/demo-home-tintpane
	$(BUILD)/tools/pdehost/pdehost --home $(BUILD)/demo-home-tintpane --wait KWFe \
		--set bidi:0=1 --answer paed:0=127.0.0.2 --answer ok --wait KWFe@20 --answer ok \
		--server-fault FEAT_getFeatureList=hang $(BUILD)/bundles/Tintpane.plugin
	@echo; echo "== Guardpane on a private scheduler's queue of its own"
	scripts/demo-guardpane $(BUILD)

# Define; pages 1-3 and 7 on the second media type; a blank sheet after the last page; linked
# covers from the second paper source; chapters at pages 5 and 9, finished separately; OK.
QUIREPANE_DEMO = --click Cntl:110 \
	--in "Mixed Media" --click MMui:303 \
	--in "Page Range" --set MMui:343=1-3,7 --set MMui:34201=2 --press save --press clos \
	--in "Mixed Media" --click MMui:304 \
	--in "Insert Blank" --set MMui:352=3 --set MMui:351=2 --press save --press clos \
	--in "Mixed Media" --click MMui:302 \
	--in "Cover Media" --set MMui:320=1 --set MMui:32302=2 --press save \
	--in "Mixed Media" --set MMui:300=5,9 --set MMui:301=1 --press "ok  "

# Benchmarks (not part of the tests): VYRPPD against libcups' ppdOpenFile, and parsing against
# rebuilding from saved settings, over the sample PPD and large annotated real PPDs; typing into
# an edit text at two field sizes; Quirepane restoring the largest saved mixed-media setups,
# beside pdehost alone on the same settings (time and peak memory).
bench: build
	scripts/extract-ppd-corpus $(BUILD)/ppd-corpus
	scripts/ppd-annotate $(BUILD)/ppd-corpus $(BUILD)/ppd-annotated
	$(BUILD)/bench/bench_ppdparse
	$(BUILD)/bench/bench_ppdrebuild
	$(BUILD)/bench/bench_typing
	$(BUILD)/bench/bench_mmrestore

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
