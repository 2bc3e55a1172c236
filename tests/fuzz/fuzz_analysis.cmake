corvida_add_fuzzer(NAME fuzz_analysis SOURCES fuzz_analysis.cpp SEEDS tests/data/analysis)
