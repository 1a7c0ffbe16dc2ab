// The C runtime's random generator with its Windows contract: RAND_MAX 32767 and
// the linear congruential sequence that documents' random layouts are built on
// (seed 1 gives 41, 18467, 6334, 26500). glibc's rand() has another range and
// sequence, so nothing here calls it. The state is per thread, as in that runtime.
#pragma once

namespace platform {

inline constexpr int kCrtRandMax = 32767;

void CrtSrand(unsigned int seed);
int CrtRand();

}  // namespace platform
