# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
.PHONY: setup build run test test-steps check-asan check-fuzz bench fuzz soak deb clean

JOBS ?= $(shell nproc)

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	cd build/bin && ./pikoran

# Every test, headless: core and window tests, then the core under sanitizers,
# then a short run of each fuzz target; and at the end, no process any of them
# started may still be running.
test: build
	bash tests/leave_nothing_behind.sh $(MAKE) --no-print-directory test-steps

test-steps:
	QT_QPA_PLATFORM=offscreen ctest --preset default -j $(JOBS)
	$(MAKE) check-asan
	$(MAKE) check-fuzz

check-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

check-fuzz: setup
	@if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh --short; fi

fuzz: setup
	bash scripts/fuzz.sh

soak: setup
	bash scripts/soak.sh

bench: setup
	bash scripts/bench.sh

# The Debian packages from debian/ with dpkg-buildpackage (see README):
# build-deb/pikoran_*.deb, its -dbgsym and pikoran-data_*_all.deb. Needs the Build-Depends installed
# ("sudo apt-get build-dep ./"); it installs nothing itself.
deb:
	bash scripts/deb.sh

clean:
	rm -rf build build-release build-asan build-fuzz build-deb
