# Thin wrappers over the CMake presets.
PRESET ?= default

.PHONY: run build test deps clean

# The program alone: needs only CMake, a C++20 compiler and the JSON headers.
run:
	./tools/install-deps.sh --program
	cmake --preset release >/dev/null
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
