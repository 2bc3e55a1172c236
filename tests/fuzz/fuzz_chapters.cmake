corvida_add_fuzzer(NAME fuzz_chapters SOURCES fuzz_chapters.cpp SEEDS tests/fuzz/seeds/chapters)
