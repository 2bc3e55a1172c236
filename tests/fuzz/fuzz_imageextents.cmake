corvida_add_fuzzer(NAME fuzz_imageextents SOURCES fuzz_imageextents.cpp SEEDS tests/fuzz/seeds/imageextents)
