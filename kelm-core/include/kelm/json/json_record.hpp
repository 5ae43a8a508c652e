// Records described once. A record's JSON shape is a list of fields, each
// naming its key, whether the record fails without it, and the member it
// fills; the same list reads the record and writes it:
//
//   constexpr auto kTrayPrefs = json::record<TrayPrefs>(
//       "struct TrayPrefs",
//       json::field<&TrayPrefs::persian_digits>("persian_digits", json::required),
//       json::field<&TrayPrefs::imperial>("imperial"));
//
// A field reads its member with `read_value(Value&, M&)` and writes it with
// `write_value(Writer&, const M&)` for the member's type M: the overloads
// below serve booleans, texts, integers, optionals (null is absent), lists
// and raw JSON; a record or enumeration type provides its own pair beside its
// declaration, in its own namespace, where argument-dependent lookup finds
// it. A field whose member needs a reader of its own names it as the second
// template argument: `json::field<&Member::day_off, read_day_off>("day_off")`.
//
// Reading follows the layer's rules (json_reader.hpp): unknown keys skipped,
// a known key twice refused, required fields checked, absent fields keep the
// member's default. Writing is compact, every field in declared order, an
// absent optional as null.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kelm/json/json_reader.hpp"
#include "kelm/json/json_writer.hpp"

namespace kelm::json {

// Any JSON value kept as its compact text (objects keep their entries in
// document order).
struct RawJson {
  std::string text;
  bool operator==(const RawJson&) const = default;
};

// --- Values by type --------------------------------------------------------

inline Status read_value(Value& value, bool& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::string& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::uint8_t& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::int8_t& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::uint16_t& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::uint32_t& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::uint64_t& out) {
  return value.read(out);
}
inline Status read_value(Value& value, std::int32_t& out) {
  return value.read(out);
}
inline Status read_value(Value& value, RawJson& out) {
  return value.read_json(out.text);
}
template <class T>
Status read_value(Value& value, std::optional<T>& out);
template <class T>
Status read_value(Value& value, std::vector<T>& out);

inline void write_value(Writer& w, bool value) {
  w.boolean(value);
}
inline void write_value(Writer& w, const std::string& text) {
  w.string(text);
}
inline void write_value(Writer& w, const RawJson& json) {
  w.raw(json.text);
}
template <class T>
requires std::is_integral_v<T>
void write_value(Writer& w, T number) {
  if constexpr (std::is_signed_v<T>) {
    w.number(number);
  } else {
    w.number_u(number);
  }
}
template <class T>
void write_value(Writer& w, const std::optional<T>& value);
template <class T>
void write_value(Writer& w, const std::vector<T>& values);

// Null reads as none; anything else as T.
template <class T>
Status read_value(Value& value, std::optional<T>& out) {
  auto null = value.take_null();
  if (!null) return std::unexpected(std::move(null.error()));
  if (*null) {
    out.reset();
    return {};
  }
  T read{};
  if (auto status = read_value(value, read); !status) return status;
  out = std::move(read);
  return {};
}

template <class T>
Status read_value(Value& value, std::vector<T>& out) {
  out.clear();
  return value.read_list([&](Value& element) -> Status {
    out.emplace_back();
    return read_value(element, out.back());
  });
}

template <class T>
void write_value(Writer& w, const std::optional<T>& value) {
  if (value) {
    write_value(w, *value);
  } else {
    w.null();
  }
}

template <class T>
void write_value(Writer& w, const std::vector<T>& values) {
  w.begin_array();
  for (const auto& value : values)
    write_value(w, value);
  w.end_array();
}

// The reader a field uses unless it names its own.
template <class T>
Status read_by_type(Value& value, T& out) {
  return read_value(value, out);
}

// --- Fields and records ----------------------------------------------------

enum class Presence : bool { optional, required };
inline constexpr Presence required = Presence::required;

template <auto Member>
struct MemberOf;
template <class C, class M, M C::*Member>
struct MemberOf<Member> {
  using Record = C;
  using Type = M;
};

template <auto Member, auto Read = &read_by_type<typename MemberOf<Member>::Type>>
struct FieldOf {
  using Record = typename MemberOf<Member>::Record;

  std::string_view key;
  bool required = false;

  static Status read(Value& value, Record& out) { return Read(value, out.*Member); }
  static void write(Writer& w, const Record& in) { write_value(w, in.*Member); }
};

// One field: its key, whether it is required, and (in the template arguments)
// the member it fills and, when not the one for the member's type, its reader.
template <auto Member, auto Read = &read_by_type<typename MemberOf<Member>::Type>>
constexpr FieldOf<Member, Read> field(std::string_view key,
                                      Presence presence = Presence::optional) {
  return {key, presence == Presence::required};
}

template <class T, class... Fields>
class RecordOf {
  static_assert((std::is_same_v<typename Fields::Record, T> && ...),
                "every field must be a member of the record");
  static_assert(sizeof...(Fields) <= 64, "the reader tracks at most 64 fields");

 public:
  constexpr RecordOf(std::string_view name, Fields... fields)
      : name_(name), fields_{Field{fields.key, fields.required}...} {}

  // The same record, also accepted as an array of its values in declared order.
  constexpr RecordOf or_array() const {
    RecordOf copy = *this;
    copy.array_form_ = true;
    return copy;
  }

  Status read(Value& value, T& out) const {
    return value.read_record(
        shape(), [&](std::size_t field, Value& v) -> Status { return kReaders[field](v, out); });
  }

  // The entries of a tagged object other than its tag.
  Status read(TaggedFields& fields, T& out) const {
    return fields.read(
        shape(), [&](std::size_t field, Value& v) -> Status { return kReaders[field](v, out); });
  }

  // A JSON object with every field in declared order.
  void write(Writer& w, const T& in) const {
    w.begin_object();
    std::size_t i = 0;
    ((w.key(fields_[i++].key), Fields::write(w, in)), ...);
    w.end_object();
  }

  constexpr Record shape() const { return Record{name_, fields_, array_form_}; }

 private:
  static constexpr std::array<Status (*)(Value&, T&), sizeof...(Fields)> kReaders{&Fields::read...};

  std::string_view name_;
  std::array<Field, sizeof...(Fields)> fields_;
  bool array_form_ = false;
};

// `name` names the record in messages ("struct TrayPrefs").
template <class T, class... Fields>
constexpr RecordOf<T, Fields...> record(std::string_view name, Fields... fields) {
  return RecordOf<T, Fields...>(name, fields...);
}

// The compact JSON text of a value, through its `write_value`.
template <class T>
std::string to_json(const T& value) {
  Writer w;
  write_value(w, value);
  return std::move(w).str();
}

}  // namespace kelm::json
