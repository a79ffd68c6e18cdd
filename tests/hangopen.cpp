// Preloaded into a game to stand in for a file that never answers (a FIFO
// nobody writes, a hung network disk): opening a path that starts with
// HANG_OPEN_PATH (the file, or a scratch file beside it) blocks for good once
// HANG_OPEN_SKIP earlier opens of such paths went through. Each of them
// is told on standard error ("hangopen: opened PATH" / "hangopen: blocked on
// PATH"), so a test knows where the game is. Signals are still handled while it
// blocks, as in a real blocking call restarted after each one.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> opened{0};

void say(const char* what, const char* path)
{
    const std::string line = std::string("hangopen: ") + what + ' ' + path + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

void passOrHang(const char* path)
{
    const char* chosen = std::getenv("HANG_OPEN_PATH");
    if (!chosen || !path || std::strncmp(path, chosen, std::strlen(chosen)) != 0)
        return;
    const char* skip = std::getenv("HANG_OPEN_SKIP");
    if (opened++ < (skip ? std::atoi(skip) : 0)) {
        say("opened", path);
        return;
    }
    say("blocked on", path);
    for (;;)
        ::pause();
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    passOrHang(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    passOrHang(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    passOrHang(path);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    passOrHang(path);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return real(folder, path, flags, mode);
}

int __open_2(const char* path, int flags)
{
    passOrHang(path);
    static const auto real = next<int (*)(const char*, int)>("__open_2");
    return real(path, flags);
}

int __open64_2(const char* path, int flags)
{
    passOrHang(path);
    static const auto real = next<int (*)(const char*, int)>("__open64_2");
    return real(path, flags);
}

}  // extern "C"
