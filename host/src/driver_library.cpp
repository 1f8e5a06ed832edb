// Loading the driver with the dynamic loader of the platform.
#include "driver_library.h"

#include "text_encoding.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

DriverLibrary::DriverLibrary(const std::string& path) {
#if defined(_WIN32)
  // The path is UTF-8, as every argument of the host.
  handle_ = reinterpret_cast<void*>(LoadLibraryW(PathFromUtf8(path).wstring().c_str()));
  if (handle_ == nullptr) error_ = "cannot load " + path;
#else
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : ("cannot load " + path);
  }
#endif
}

DriverLibrary::~DriverLibrary() {
  if (handle_ == nullptr) return;
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

void* DriverLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

std::string DefaultDriverPath() { return R3_DRIVER_PATH; }

std::string DefaultSystemPath() { return R3_DEMO_SYSTEM_PATH; }

}  // namespace host
