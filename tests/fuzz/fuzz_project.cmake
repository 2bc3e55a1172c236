corvida_add_fuzzer(NAME fuzz_project SOURCES fuzz_project.cpp SEEDS tests/fuzz/seeds/project)
