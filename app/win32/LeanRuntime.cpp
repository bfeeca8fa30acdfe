// Replacements for two parts of the static C++ runtime that would otherwise make up a third of
// the module, which every protected program carries. What the user sees stays the same: a fault
// reaches the standard error box with the library's own text, and an uncaught one still ends the
// process.
//
// The linker takes an object from a library only for a symbol that is still missing, so these
// definitions keep libstdc++'s own out: its verbose terminate handler, which brings a demangler,
// and functexcept.o, whose throw helpers bring every standard exception class, the library's
// copy-on-write strings and a printf.
#include <cxxabi.h>

#include <cstdarg>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace {

// A fault that the standard library raises: a string or vector asked for more than it can
// hold, or for a position past its end.
class LibraryFault : public std::exception {
 public:
  explicit LibraryFault(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The library's range messages use only "%s" and "%zu".
std::string FormatLibraryMessage(const char* format, va_list arguments) {
  std::string text;
  for (const char* c = format; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      text += va_arg(arguments, const char*);
      c += 1;
    } else if (c[0] == '%' && c[1] == 'z' && c[2] == 'u') {
      text += std::to_string(va_arg(arguments, size_t));
      c += 2;
    } else {
      text += *c;
    }
  }
  return text;
}

}  // namespace

namespace __gnu_cxx {

// The module is a GUI program: there is no standard error to describe the fault on.
void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() {
  throw bad_alloc();
}

void __throw_bad_array_new_length() {
  throw bad_array_new_length();
}

void __throw_length_error(const char* message) {
  throw LibraryFault(message);
}

void __throw_logic_error(const char* message) {
  throw LibraryFault(message);
}

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string message = FormatLibraryMessage(format, arguments);
  va_end(arguments);
  throw LibraryFault(std::move(message));
}

}  // namespace std
