// What the dialog and the rescue window do where the standard library would throw (memory
// running out, a length beyond a string's reach): end the process with
// abort(), as the exception did. The program's code is built without
// exceptions and nothing in it catches, so such a throw found no handler and
// went straight to the terminate handler, which aborts
// (terminate_handler_win32.cpp, rescue_terminate_win32.cpp), with no destructor run on the way.
//
// Defined here, the throwing helpers and the allocation keep the library's
// own out of the program, and with them everything a throw needs: the
// exception classes and their strings (a second string implementation), the
// unwinder with its tables, and the threads library it locks with. That was
// more than half of quorvel.exe and a fifth of quorvel-rescate.exe.

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>

namespace std {

void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }

}  // namespace std

namespace {

// The library's allocation loop: malloc, and while it fails, the installed
// new handler if there is one; nullptr where the library would throw.
void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return nullptr;
    handler();
  }
}

}  // namespace

// The library's delete operators free what malloc gave, as for its own new.
void* operator new(std::size_t size) {
  void* block = allocate(size);
  if (block == nullptr) std::abort();
  return block;
}

void* operator new[](std::size_t size) { return ::operator new(size); }

// The library's nothrow forms catch the throw of the plain form and give
// nullptr; the plain form above no longer throws, so they are defined too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
