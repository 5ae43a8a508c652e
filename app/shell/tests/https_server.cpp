#include "https_server.hpp"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <utility>

namespace salvek::testing {
namespace {

// Turns any failed OpenSSL step into an exception that names the step.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr new_key() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key");
  return key;
}

// The issuer is passed so the authority key identifier can be taken from the issuer's subject key
// identifier. X509_add_ext stores a copy, so the local extension is freed.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Version value 2 means X.509 v3, which the extensions require. notBefore is set one hour back so
// a slightly slow clock still accepts the certificate, and the certificate is valid for seven
// days.
X509Ptr new_certificate(EVP_PKEY* key, const std::string& common_name, long serial) {
  X509Ptr cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  return cert;
}

}  // namespace

// Using its own subject as issuer makes the root self-signed. CA:TRUE and keyCertSign allow it to
// sign the leaf. The hash subject key identifier is what the leaf's keyid extension refers to.
TestAuthority::TestAuthority(const std::string& name) : key_(new_key()) {
  cert_ = new_certificate(key_.get(), name, 1);
  X509_set_issuer_name(cert_.get(), X509_get_subject_name(cert_.get()));
  add_extension(cert_.get(), cert_.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert_.get(), cert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(cert_.get(), cert_.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(cert_.get(), key_.get(), EVP_sha256()) > 0, "sign the root");
}

// BIO_get_mem_data points into the BIO's buffer without a terminating NUL, so the size is used and
// the text is copied before BIO_free.
std::string TestAuthority::pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert_.get());
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::pair<X509Ptr, KeyPtr> TestAuthority::issue_server_certificate() const {
  KeyPtr key = new_key();
  X509Ptr cert = new_certificate(key.get(), "127.0.0.1", 2);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert_.get()));
  add_extension(cert.get(), cert_.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), cert_.get(), NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), cert_.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  add_extension(cert.get(), cert_.get(), NID_authority_key_identifier, "keyid");
  // The leaf is signed with the root's key_, not its own new key.
  check(X509_sign(cert.get(), key_.get(), EVP_sha256()) > 0, "sign the server certificate");
  return {std::move(cert), std::move(key)};
}

HttpsServer::HttpsServer(const TestAuthority& authority) {
  auto [cert, key] = authority.issue_server_certificate();
  server_ = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
  check(server_->is_valid(), "server context");
  // Idle keep-alive connections close after one second.
  server_->set_keep_alive_timeout(1);
  // The handler is copied out under the lock and called outside it, so a handler may call on()
  // without deadlock. The path is logged even when the answer is 404.
  const auto route = [this](const httplib::Request& request, httplib::Response& response) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request.path);
      const auto it = handlers_.find(request.path);
      if (it != handlers_.end()) handler = it->second;
    }
    if (handler) {
      handler(request, response);
    } else {
      response.status = 404;
    }
  };
  server_->Get(".*", route);
  server_->Post(".*", route);
  // The port is bound before the listening thread starts, so port_ and origin() are valid as soon
  // as the constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  check(port_ > 0, "bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

HttpsServer::~HttpsServer() {
  // stopping_ is set first so that handlers which stream forever end, and join can return.
  stopping_ = true;
  // stop() only reaches a server that has started listening.
  while (!server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  thread_.join();
}

std::string HttpsServer::origin() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

void HttpsServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void HttpsServer::serve(const std::string& path, std::string bytes) {
  // The handler shares one const copy of the bytes, so copies of the std::function do not
  // duplicate large bodies.
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  on(path, [shared](const httplib::Request&, httplib::Response& response) {
    response.set_content(*shared, "application/json");
  });
}

std::vector<std::string> HttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace salvek::testing
