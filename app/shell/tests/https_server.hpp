// A real HTTPS server on loopback for the network tests: a certificate
// authority made on the spot, a server certificate for 127.0.0.1 signed by
// it, and handlers that a test may change while the server runs.
#pragma once

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace salvek::testing {

struct X509Deleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// A self-signed root that issues server certificates.
class TestAuthority {
 public:
  explicit TestAuthority(const std::string& name);
  // The root certificate as PEM, for a client to trust.
  std::string pem() const;
  // A certificate for 127.0.0.1 and localhost, and its key.
  std::pair<X509Ptr, KeyPtr> issue_server_certificate() const;

 private:
  KeyPtr key_;
  X509Ptr cert_;
};

class HttpsServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Listens at once on a free loopback port.
  explicit HttpsServer(const TestAuthority& authority);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // "https://127.0.0.1:PORT"
  std::string origin() const;
  int port() const { return port_; }

  // Answers GET and POST requests of `path` (exactly) from now on; other
  // paths 404.
  void on(const std::string& path, Handler handler);
  // 200 with the bytes and their Content-Length.
  void serve(const std::string& path, std::string bytes);
  // Every path asked for so far, in arrival order.
  std::vector<std::string> requests() const;
  // Set when the server stops: handlers that stream forever watch it.
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<std::string> requests_;
};

}  // namespace salvek::testing
