corvida_add_fuzzer(NAME fuzz_ini SOURCES fuzz_ini.cpp
                   SEEDS tests/fuzz/seeds/ini tests/data/settings/Lng)
