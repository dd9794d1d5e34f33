#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run with the broken promise named, so the fuzzer keeps the input that broke it.
[[noreturn]] inline void fuzzFail(const char *target, const char *what)
{
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}
