corvida_add_fuzzer(NAME fuzz_ripfilter SOURCES fuzz_ripfilter.cpp SEEDS tests/fuzz/seeds/ripfilter)
