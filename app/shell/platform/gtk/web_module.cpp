// Loads the web module from the copy built into the program: its bytes go
// into an anonymous memory file that the dynamic loader opens
// through /proc/self/fd, so the program still runs with no file beside it.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <span>

#include "kelm/embedded_file.hpp"
#include "platform/gtk/web_module.hpp"

// Page-aligned, so that the copy's pages can be given back after loading.
KELM_EMBEDDED_FILE(salvek_web_module, SALVEK_WEB_MODULE_PATH, 4096);

namespace salvek::platform::gtk {
namespace {

std::string system_error(const char* call) {
  return std::string(call) + ": " + std::strerror(errno);
}

// The module, loaded once per process and never unloaded (the web engine's
// libraries register types that cannot be taken back).
class WebModule {
 public:
  static const WebModule& instance() {
    static const WebModule module;
    return module;
  }

  std::expected<web::MakeWebEngine*, std::string> entry() const {
    if (!make_) return std::unexpected("the web engine cannot be loaded: " + error_);
    return make_;
  }

 private:
  WebModule() {
    const std::span bytes(salvek_web_module_bytes, salvek_web_module_size);
    const int fd = memfd_create("salvek-web", MFD_CLOEXEC);
    if (fd < 0) {
      error_ = system_error("memfd_create");
      return;
    }
    if (write_all(fd, bytes)) {
      const std::string path = "/proc/self/fd/" + std::to_string(fd);
      if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        make_ = reinterpret_cast<web::MakeWebEngine*>(dlsym(handle, web::kMakeWebEngineSymbol));
        if (!make_) error_ = dlerror();
      } else {
        error_ = dlerror();
      }
    }
    ::close(fd);  // the loader keeps its own mapping
    // Reading the copy made its pages resident; they are not needed again.
    (void)madvise(const_cast<char*>(bytes.data()), bytes.size() & ~std::size_t{4095},
                  MADV_DONTNEED);
  }

  bool write_all(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = system_error("write");
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }

  web::MakeWebEngine* make_ = nullptr;
  std::string error_;
};

}  // namespace

std::expected<std::unique_ptr<web::WebEngine>, std::string> make_web_engine(
    const web::WebHost& host) {
  const auto make = WebModule::instance().entry();
  if (!make) return std::unexpected(make.error());
  return std::unique_ptr<web::WebEngine>((*make)(&host));
}

}  // namespace salvek::platform::gtk
