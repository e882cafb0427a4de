// A library with a small thread variable, loaded by tls_probe with dlopen: each thread that touches it
// gets a block of its own from the heap, as with a Qt plugin's thread variables.
extern "C" __attribute__((visibility("default"))) void *tlsProbeBlock()
{
    static thread_local char block[8];
    return block;
}
