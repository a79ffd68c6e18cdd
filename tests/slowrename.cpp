// Preloaded into a test's helper process as a slow disk: a rename() onto a
// path ending in SLOW_RENAME_SUFFIX first says "renaming" on standard error,
// then waits SLOW_RENAME_MS milliseconds.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const char* suffix = std::getenv("SLOW_RENAME_SUFFIX");
    const std::size_t length = suffix ? std::strlen(suffix) : 0;
    const std::size_t toLength = std::strlen(to);
    if (length > 0 && toLength >= length && std::strcmp(to + toLength - length, suffix) == 0) {
        static const char said[] = "renaming\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, said, sizeof said - 1);
        const char* ms = std::getenv("SLOW_RENAME_MS");
        usleep(useconds_t(std::atoi(ms ? ms : "0")) * 1000);
    }
    return real(from, to);
}
