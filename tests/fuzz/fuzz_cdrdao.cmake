corvida_add_fuzzer(NAME fuzz_cdrdao SOURCES fuzz_cdrdao.cpp SEEDS tests/data/cdrdao)
