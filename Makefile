# Thin wrappers over the CMake presets.
PRESET ?= default

.PHONY: build run test clean

build:
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/orvo list

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build
