#include "os/shared_libraries.h"

#include <dlfcn.h>

namespace pixtrace::posix {

void* LoadLibrary(const std::string& name) {
  // Local symbols: a library's names never stand in for another's.
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* symbol) {
  return library == nullptr ? nullptr : dlsym(library, symbol);
}

}  // namespace pixtrace::posix
