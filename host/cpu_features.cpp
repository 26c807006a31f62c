/*
 * Answers which AVX sets the processor has, keeping each result in a function-local static filled
 * at the first call; builds for other processors answer no.
 */
#include "host/cpu_features.h"

namespace host {

#if defined(__x86_64__)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool hasAvx512()
{
    // One missing subset makes the whole answer false.
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return has;
}

bool hasAvx512Vbmi()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#else
bool hasAvx2() { return false; }
bool hasAvx512() { return false; }
bool hasAvx512Vbmi() { return false; }
#endif

}  // namespace host
