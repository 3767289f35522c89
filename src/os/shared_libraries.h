#pragma once

#include <string>

namespace pixtrace::posix {

// dlopen and dlsym, for Platform::LoadLibrary and LibrarySymbol.
void* LoadLibrary(const std::string& name);
void* LibrarySymbol(void* library, const char* symbol);

}  // namespace pixtrace::posix
