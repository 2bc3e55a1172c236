corvida_add_fuzzer(NAME fuzz_toollines SOURCES fuzz_toollines.cpp
                   SEEDS tests/data/vcdimager tests/data/analysis)
