# For those used to make: the same commands as ./bw, which needs no make.
ARGS ?=
.PHONY: run check build test bench clean
run:
	./bw run $(ARGS)
check build test bench:
	./bw $@
clean:
	rm -rf build build-asan build-tsan
