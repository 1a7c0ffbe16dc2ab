// Counts heap allocations through operator new, so a benchmark can show that a
// per-frame path makes none. Include it in exactly one file of a benchmark
// program: it replaces the global allocation functions.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench_alloc {
inline std::atomic<uint64_t> g_allocations{0};
}  // namespace bench_alloc

// The replaced operator new allocates with malloc, so free is its match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too, so every form of new pairs with the deletes below
// (under AddressSanitizer it would otherwise come from the sanitizer's own).
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
