// Exits 0 when the dynamic loader finds and loads the shared library
// named, as the window's dlopen does for libspeechd: how the speech tests
// know whether the window can speak here. (ldconfig -p would not do: a
// user's PATH often lacks /sbin, and it misses LD_LIBRARY_PATH.)
// Usage: library_probe LIBRARY, then 0 (found) or 1 (not).
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: library_probe LIBRARY\n");
        return 64;
    }
    return dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) != nullptr ? 0 : 1;
}
