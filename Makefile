# Thin wrappers over the CMake presets.
PRESET ?= default

# Tests run one per core unless CTEST_PARALLEL_LEVEL says otherwise; Ninja
# builds on every core unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
CTEST_PARALLEL_LEVEL ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 4)
export CTEST_PARALLEL_LEVEL

# The program alone needs only CMake, a C++20 compiler and the JSON headers
# (installed on Debian when missing), so without Ninja
# the release build uses make; a build directory keeps the generator it was
# first set up with, even once Ninja is installed.
RELEASE_GENERATOR := $(or \
  $(shell sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' build/release/CMakeCache.txt 2>/dev/null), \
  $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles))

.PHONY: run build test deps clean

run:
	./tools/install-deps.sh --program
	cmake --preset release -G "$(RELEASE_GENERATOR)" >/dev/null
	cmake --build --preset release --target orvo
	./build/release/orvo list

deps:
	./tools/install-deps.sh

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build
