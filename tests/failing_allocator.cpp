// A replacement operator new for a test build of the program: it fails the
// Nth allocation of the process, on whichever thread makes it, and with
// "N+" also every one after it, so that each point where the program can
// run out of memory is reached deterministically.
//
//   VISOR_FAIL_ALLOCATION=N    fails the Nth allocation only
//   VISOR_FAIL_ALLOCATION=N+   fails it and every later one
//   VISOR_COUNT_ALLOCATIONS=1  writes the count at exit on standard error
//
// Only operator new is replaced: what the C library allocates is not the
// program's to handle.

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace {

std::atomic<unsigned long> allocations{0};
unsigned long fail_at = 0;  // 0: never
bool fail_after = false;
bool count_at_exit = false;

void report_count() {
  char text[64];
  int length = std::snprintf(text, sizeof text, "allocations=%lu\n", allocations.load());
  if (length > 0) (void)!::write(STDERR_FILENO, text, static_cast<std::size_t>(length));
}

// Read before any allocation can be made: the first constructors to run.
__attribute__((constructor(101))) void read_settings() {
  if (const char* n = std::getenv("VISOR_FAIL_ALLOCATION")) {
    char* end = nullptr;
    fail_at = std::strtoul(n, &end, 10);
    fail_after = end && *end == '+';
  }
  if (const char* c = std::getenv("VISOR_COUNT_ALLOCATIONS"); c && *c == '1') {
    count_at_exit = true;
    std::atexit(report_count);
  }
}

bool this_one_fails() {
  unsigned long n = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  return fail_at != 0 && (n == fail_at || (fail_after && n > fail_at));
}

void* allocate(std::size_t size, std::size_t alignment) {
  if (this_one_fails()) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* p = nullptr;
  return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
  void* p = allocate(size, alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
  return allocate_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocate_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
