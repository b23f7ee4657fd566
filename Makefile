# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
.PHONY: setup build run test check-asan bench fuzz soak clean

JOBS ?= $(shell nproc)

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	cd build && ./pikoran

test: build
	QT_QPA_PLATFORM=offscreen ctest --preset default -j $(JOBS)
	$(MAKE) check-asan

check-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf build build-release build-asan build-fuzz
