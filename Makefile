# Vela Distortion: convenience wrapper around CMake.
#   make install    install missing Debian packages, build Release, install plug-ins and tools
#   make test       Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, then ctest
#   make bench      Release build of the benchmarks, then run them
#   make uninstall  remove what make install put in place

RELEASE_DIR := build/release
TEST_DIR    := build/test
CMAKE_GEN   := -G Ninja

.PHONY: all deps release test bench install uninstall clean

all: release

deps:
	scripts/install-deps.sh

release:
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target vela_release_artefacts

test: deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELA_SANITIZE=ON
	cmake --build $(TEST_DIR)
	cd $(TEST_DIR) && ctest --output-on-failure --timeout 900

bench: deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target vela_benchmarks
	scripts/run-benchmarks.sh $(RELEASE_DIR)

install: deps release
	scripts/user-install.sh install $(RELEASE_DIR)

uninstall:
	scripts/user-install.sh uninstall

clean:
	rm -rf build
