#include "platform/db/threadtraces.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace platform::db {

namespace {

// How far below the caller the stack is overwritten: well past the deepest
// the engine's reads, sorts and journal play reach from a connection's
// caller (a few tens of KiB).
constexpr std::size_t kBurnBytes = 256 * 1024;
// What is left untouched above the end of a thread's stack (its guard and
// the frames of this wipe itself).
constexpr std::size_t kStackMargin = 16 * 1024;

// The lowest address of the calling thread's stack, 0 when unknown; read
// once per thread (for the main thread the C library reads the process's
// maps to know it).
std::uintptr_t stackEnd()
{
    thread_local std::uintptr_t end = [] {
        std::uintptr_t low = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                low = reinterpret_cast<std::uintptr_t>(address);
            pthread_attr_destroy(&attr);
        }
        return low;
    }();
    return end;
}

[[gnu::noinline]] void burnStack()
{
    const char here = 0;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    const std::uintptr_t end = stackEnd();
    if (end == 0 || top <= end + kStackMargin)
        return;
    const std::size_t bytes = std::min<std::size_t>(kBurnBytes, top - end - kStackMargin);
    auto *area = static_cast<unsigned char *>(__builtin_alloca(bytes));
    OPENSSL_cleanse(area, bytes);
    // The area's address escapes, so the wipe stays.
    asm volatile("" : : "r"(area) : "memory");
}

#if defined(__x86_64__)
[[gnu::noinline, gnu::target("avx512f")]] void clearAvx512Registers()
{
    asm volatile("vpxord %%zmm16, %%zmm16, %%zmm16\n\tvpxord %%zmm17, %%zmm17, %%zmm17\n\t"
                 "vpxord %%zmm18, %%zmm18, %%zmm18\n\tvpxord %%zmm19, %%zmm19, %%zmm19\n\t"
                 "vpxord %%zmm20, %%zmm20, %%zmm20\n\tvpxord %%zmm21, %%zmm21, %%zmm21\n\t"
                 "vpxord %%zmm22, %%zmm22, %%zmm22\n\tvpxord %%zmm23, %%zmm23, %%zmm23\n\t"
                 "vpxord %%zmm24, %%zmm24, %%zmm24\n\tvpxord %%zmm25, %%zmm25, %%zmm25\n\t"
                 "vpxord %%zmm26, %%zmm26, %%zmm26\n\tvpxord %%zmm27, %%zmm27, %%zmm27\n\t"
                 "vpxord %%zmm28, %%zmm28, %%zmm28\n\tvpxord %%zmm29, %%zmm29, %%zmm29\n\t"
                 "vpxord %%zmm30, %%zmm30, %%zmm30\n\tvpxord %%zmm31, %%zmm31, %%zmm31"
                 :
                 :
                 : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25",
                   "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}

[[gnu::noinline, gnu::target("avx")]] void clearAvxRegisters()
{
    asm volatile("vzeroall"
                 :
                 :
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                   "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

[[gnu::noinline]] void clearSseRegisters()
{
    asm volatile("pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
                 "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\t"
                 "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
                 "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15"
                 :
                 :
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                   "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

void clearVectorRegisters()
{
    if (__builtin_cpu_supports("avx512f"))
        clearAvx512Registers();
    if (__builtin_cpu_supports("avx"))
        clearAvxRegisters();
    else
        clearSseRegisters();
}
#else
void clearVectorRegisters() {}
#endif

} // namespace

void burnThreadTraces()
{
    burnStack();
    clearVectorRegisters();
}

} // namespace platform::db
