// Built into every program of the sanitizer build (ENABLE_SANITIZERS): options of the address
// sanitizer's runtime that the program carries itself, whatever environment it is started with (by a
// test through QProcess, from a shell, by CI); ASAN_OPTIONS adds to them.
//
// intercept_tls_get_addr=0: GCC 12's runtime takes the 16 bytes before a dynamic TLS block (the thread
// variables of a library loaded with dlopen, such as a Qt plugin) for a header giving the block's start
// and size whenever the block starts 16 bytes into a page, a header glibc stopped writing in 2.25. A
// block that lands there by chance (it depends on all the process allocated before: its environment,
// arguments and paths, the plugins the display needs) gives the leak check a made-up range to scan,
// and its tracer crashes at exit ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
// error"). Without the guess the leak check loses nothing: glibc takes these blocks from the heap and
// the thread reaches them.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
