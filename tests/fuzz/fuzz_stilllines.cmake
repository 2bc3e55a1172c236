corvida_add_fuzzer(NAME fuzz_stilllines SOURCES fuzz_stilllines.cpp
                   SEEDS tests/data/stills/mjpegtools)
