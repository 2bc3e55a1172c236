corvida_add_fuzzer(NAME fuzz_description SOURCES fuzz_description.cpp SEEDS tests/data/rip
                  tests/fuzz/seeds/description)
