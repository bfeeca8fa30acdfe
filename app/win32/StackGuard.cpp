// The stack protector's guard word and its failure path, in place of the static libssp's.
//
// libssp sets the guard through CryptoAPI at start-up. Advapi32 forwards those functions to
// cryptsp.dll, which is not a KnownDLL: the loader would look for it in the executable's own
// folder before the module restricts where libraries are looked for, and a protected program is
// started from wherever the user downloaded it. The guard here is mixed, as the system's own
// stack cookie is, from sources that load no library: the time stamp counter, the processor's
// random generator where it has one, the performance counter, the time, the process and thread
// ids and where the loader placed the image and the stack.
//
// The linker takes libssp's object only for a symbol that is still missing, so defining both
// __stack_chk_guard and __stack_chk_fail here keeps it out, its imports with it.
#include <cpuid.h>
#include <immintrin.h>
#include <x86intrin.h>

#include <cstdint>

#include "platform/win32/WindowsSupport.h"

extern "C" {
std::uintptr_t __stack_chk_guard = 0;
[[noreturn]] void __stack_chk_fail();
}

namespace {

constexpr DWORD kStackBufferOverrun = 0xC0000409;  // STATUS_STACK_BUFFER_OVERRUN

// A 64-bit finaliser (splitmix64): every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t state, std::uint64_t input) {
  std::uint64_t z = state + input + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

__attribute__((target("rdrnd"))) std::uint64_t ProcessorRandom() {
  unsigned int eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_RDRND)) return 0;
  unsigned int low = 0, high = 0;
  // The generator may run dry for a moment; a failed step leaves zero, and the other sources
  // still count.
  for (int attempt = 0; attempt < 10 && !_rdrand32_step(&low); ++attempt) {
  }
  for (int attempt = 0; attempt < 10 && !_rdrand32_step(&high); ++attempt) {
  }
  return (std::uint64_t{high} << 32) | low;
}

// Runs before every other constructor of the module. It must not check a guard itself: the
// guard changes while it runs.
__attribute__((constructor(101), no_stack_protector)) void SetStackGuard() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  std::uint64_t state = Mix(0, __rdtsc());
  state = Mix(state, ProcessorRandom());
  state = Mix(state, static_cast<std::uint64_t>(counter.QuadPart));
  state = Mix(state, (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
  state = Mix(state, (std::uint64_t{GetCurrentProcessId()} << 32) | GetCurrentThreadId());
  state = Mix(state, GetTickCount64());
  state = Mix(state, reinterpret_cast<std::uintptr_t>(&state));
  state = Mix(state, reinterpret_cast<std::uintptr_t>(&__stack_chk_guard));
  state = Mix(state, __rdtsc());
  auto guard = static_cast<std::uintptr_t>(state ^ (state >> 32));
  __stack_chk_guard = guard != 0 ? guard : 0x2F8B4C1D;
}

}  // namespace

// A frame's guard word was overwritten: its return address and the exception handlers on the
// stack can no longer be trusted, so the process ends at once, without unwinding or running a
// handler, the way the system's own stack cookie check ends it.
extern "C" __attribute__((no_stack_protector)) void __stack_chk_fail() {
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE))
    asm volatile("movl $2, %%ecx\n\tint $0x29" ::: "ecx", "memory");  // FAST_FAIL_STACK_COOKIE
  TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
  __builtin_trap();
}
