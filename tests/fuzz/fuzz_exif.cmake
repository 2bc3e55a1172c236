# One picture's EXIF is at most 64 KB: any input that takes more than 2 s is amplified work
# (seeds/exif/shared_values.jpg took 45 s before the reader had a total budget).
corvida_add_fuzzer(NAME fuzz_exif SOURCES fuzz_exif.cpp SEEDS tests/fuzz/seeds/exif TIMEOUT 2)
