// Linked into every program of the tests that opens a GL context. Mesa's
// driver modules are loaded with dlopen, so their thread-local blocks are
// malloc'd. This compiler's sanitizer runtime guesses a block's extent from
// the two words before it whenever the block starts 16 bytes into a page,
// as an old C library laid them out; ours does not, so those words are the
// allocator's chunk header and the leak checker's tracer dies scanning the
// range they make up ("Tracer caught signal 11") after every test passed.
// Where the block lands depends on the allocation history, which changes
// from test case to test case and with thread timing, so it looked like a
// flaky crash under load. Not recording dynamic TLS keeps the leak checker
// on; ASAN_OPTIONS given at run time still come after this default.
#if defined(__SANITIZE_ADDRESS__)
#define POCKETPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POCKETPOOL_ASAN 1
#endif
#endif

#ifdef POCKETPOOL_ASAN
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
