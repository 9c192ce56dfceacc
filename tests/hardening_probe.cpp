// Code of the kinds that the hardening flags change, compiled with the
// program's own flags for the hardening checks to look at in the object:
// never linked or run. Each function hands its buffer on to a function
// defined nowhere, so that the compiler must keep the code as written.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

void hand_on(char *buffer);

// A copy into a buffer whose size is known where it is made: fortified code
// (any _FORTIFY_SOURCE level) calls __memcpy_chk.
void copy_into_fixed_buffer(const char *text, std::size_t size)
{
    char buffer[16];
    std::memcpy(buffer, text, size);
    hand_on(buffer);
}

// A fill of a buffer whose size is known only when it runs: only
// _FORTIFY_SOURCE=3 calls __memset_chk here. The two sizes are the point.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void fill_allocated_buffer(std::size_t capacity, std::size_t size)
{
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    std::memset(buffer.get(), '-', size);
    hand_on(buffer.get());
}

// A print with a format given when it runs: from _FORTIFY_SOURCE=2 on,
// fortified code calls __vfprintf_chk, which refuses a %n in a writable
// format; level 1 calls vfprintf. (A printf would tell the levels apart with
// GCC only: glibc fortifies it in C++ through __va_arg_pack, which Clang
// lacks.)
void print_formatted(std::FILE *stream, const char *format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream, format, arguments);
    va_end(arguments);
}

// A frame of many pages: with stack clash protection, the function touches
// each page in turn as it grows the stack, so that it cannot jump over the
// guard page.
void use_large_frame()
{
    char buffer[64 * 1024];
    hand_on(buffer);
}
