corvida_add_fuzzer(NAME fuzz_exif SOURCES fuzz_exif.cpp SEEDS tests/fuzz/seeds/exif)
