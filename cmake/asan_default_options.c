// Options every program of an AddressSanitizer tree starts with, whoever runs
// it (CTest, a build step, a person); ASAN_OPTIONS and LSAN_OPTIONS add to them.
//
// intercept_tls_get_addr=0: GCC 12's runtime records each dynamic TLS block a
// thread makes, and takes a block that lies 16 bytes into a page for glibc
// 2.19's, reading the "size and start" that version kept just before it. Since
// glibc 2.25 the blocks come from malloc and the two words are our allocator's
// chunk header, so LeakSanitizer scans a made-up range and its tracer dies
// ("Tracer caught signal 11") whenever the GL driver's block happens to land
// there, which the number of processors and the shader cache decide. Without the
// bookkeeping nothing is lost to the leak check: the blocks are ordinary heap
// blocks, reached from the thread's block table, itself reached from the
// thread's static TLS, as any allocation is (the same leaks are reported).
const char* __asan_default_options(void);
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
