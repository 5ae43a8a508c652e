// A compact JSON writer: no white space anywhere, keys in the order the
// caller writes them, standard escaping (quotation mark, backslash and control
// characters; everything else as UTF-8). Every native file and answer is
// written through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelm::json {

// Appends `text` as a JSON string literal.
void append_string(std::string& out, std::string_view text);

class Writer {
 public:
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  // Inside an object: the key of the next value.
  Writer& key(std::string_view name);

  Writer& null();
  Writer& boolean(bool value);
  Writer& number(std::int64_t value);
  Writer& number_u(std::uint64_t value);
  Writer& string(std::string_view text);
  // A value that is already valid compact JSON.
  Writer& raw(std::string_view json);

  const std::string& str() const& { return out_; }
  std::string str() && { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  bool need_comma_ = false;
};

}  // namespace kelm::json
