// What the rescue window does when an exception escapes: end the process with
// abort(), as the standard library's default handler does after it has written
// the exception's type name to standard error. The window has no console, so
// that text reached no one, yet its name demangler and the printf machinery
// behind it took tens of KiB of quorvel-rescate.exe. Defining the handler here
// keeps the library's own (and all it pulls in) out of the program.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
