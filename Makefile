# Vela Distortion: convenience wrapper around CMake.
#   make install    install missing Debian packages, build Release, install plug-ins and tools
#   make test       Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, then ctest
#   make tsan       ThreadSanitizer build of the tests that run threads, then ctest
#   make release-check  the Release build that make install uses, every warning an error, and the
#                   benchmarks (built, not run): what CI builds besides the tests
#   make fuzz       every fuzzer for FUZZ_SECONDS (default 60) each, growing the corpus kept in the repository
#   make bench      Release build of the benchmarks and the standalone app, then run them, print
#                   the alias table and the engine's instructions and memory per quality setting,
#                   and measure the idle editor's CPU use under Xvfb
#   make presets-report  Release build of vela-render and the factory presets, then the preset report
#                   in build/release/presets-report (fails when a preset breaks a property)
#   make format     apply .clang-format to every C++ source file
#   make uninstall  remove what make install put in place

RELEASE_DIR := build/release
TEST_DIR    := build/test
TSAN_DIR    := build/tsan
FUZZ_SECONDS ?= 60
CMAKE_GEN   := -G Ninja

.PHONY: all deps release release-check test tsan fuzz bench presets-report format install uninstall clean

all: release

deps:
	scripts/install-deps.sh

release:
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target vela_release_artefacts

release-check: deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target vela_release_artefacts vela_benchmarks

test: deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELA_SANITIZE=ON
	cmake --build $(TEST_DIR)
	cd $(TEST_DIR) && ctest --output-on-failure --timeout 900

tsan: deps
	cmake -S . -B $(TSAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELA_SANITIZE_THREADS=ON -DVELA_BUILD_BENCHMARKS=OFF
	cmake --build $(TSAN_DIR) --target vela_thread_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	    ctest -L threads --output-on-failure --timeout 900

fuzz: deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELA_SANITIZE=ON
	cmake --build $(TEST_DIR) --target vela_fuzzers
	scripts/run-fuzzers.sh $(TEST_DIR)/fuzzers.list $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target vela_benchmarks VelaDistortion_Standalone
	scripts/run-benchmarks.sh $(RELEASE_DIR)
	$(RELEASE_DIR)/bench/engine_alias_table
	bench/engine/engine-cost.sh $(RELEASE_DIR)
	bench/editor/idle-cpu.sh $(RELEASE_DIR)

presets-report: deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target vela-render vela_factory_presets
	/usr/bin/python3 tools/vela-preset-report/vela-preset-report report --render $(RELEASE_DIR)/bin/vela-render \
	    --presets $(RELEASE_DIR)/presets/Factory --out $(RELEASE_DIR)/presets-report --check

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

install: deps release
	scripts/user-install.sh install $(RELEASE_DIR)

uninstall:
	scripts/user-install.sh uninstall

clean:
	rm -rf build
