#pragma once
// The oracle's verdict: a broken property is a finding, reported like a
// sanitizer's, so libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "==fuzz== property broken: %s\n", property);
    std::abort();
}

} // namespace fuzz
