corvida_add_fuzzer(NAME fuzz_language SOURCES fuzz_language.cpp SEEDS tests/data/settings/Lng)
