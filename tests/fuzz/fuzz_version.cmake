corvida_add_fuzzer(NAME fuzz_version SOURCES fuzz_version.cpp SEEDS tests/fuzz/seeds/version)
