// Starts threads that touch a loaded library's thread variable until one gets its block 16 bytes into
// a page (where the sanitizer runtime of GCC 12 guesses a header before it), keeps that thread alive
// and ends, so that the leak check at exit scans it. Prints "found" when such a block came. With
// "--leak" it also leaves a block nobody points to, which the leak check must report.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string_view>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    void *module = argc > 1 ? dlopen(argv[1], RTLD_NOW) : nullptr;
    auto block = module ? reinterpret_cast<void *(*)()>(dlsym(module, "tlsProbeBlock")) : nullptr;
    if (!block) {
        std::fprintf(stderr, "tls_probe: %s\n", dlerror());
        return 2;
    }
    std::mutex mutex;
    std::condition_variable told;
    bool found = false;
    for (int attempt = 0; attempt < 4000 && !found; ++attempt) {
        bool answered = false;
        std::thread thread([&] {
            const bool misread = reinterpret_cast<std::uintptr_t>(block()) % 4096 == 16;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                found = misread;
                answered = true;
                told.notify_all();
            }
            // The thread whose block is misread stays alive until the process ends, touching nothing
            // of main's any more.
            if (misread)
                for (;;)
                    ::pause();
        });
        std::unique_lock<std::mutex> lock(mutex);
        told.wait(lock, [&] { return answered; });
        lock.unlock();
        if (found)
            thread.detach();
        else
            thread.join();
    }
    std::printf(found ? "found\n" : "not found\n");
    std::fflush(stdout);
    if (argc > 2 && std::string_view(argv[2]) == "--leak") {
        static void *volatile leaked;
        leaked = std::malloc(77);
        leaked = nullptr;
    }
    return 0;
}
