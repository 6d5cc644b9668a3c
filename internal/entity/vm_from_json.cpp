// The only file that compiles the JSON library: it is large, and nothing
// else needs it.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

#include "internal/entity/vm.h"

namespace orvo::entity {
namespace {

using Json = nlohmann::json;

// Fills a record from the parser's events, without building a document:
// 100,000 records a run are read one after another, and a document per line
// would cost an allocation for every key and value. The parser is iterative,
// so a value nested deep under an unknown key costs memory, never stack.
class RecordReader {
 public:
  VirtualMachineOutput record;

  bool null() { return skipped(); }
  bool boolean(bool value) {
    if (depth_ != 1) return depth_ > 1;
    if (field_ == Field::Autostart) return record.Autostart = value, true;
    return field_ == Field::Unknown;
  }
  bool number_integer(Json::number_integer_t value) { return integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) return skipped();
    return integer(static_cast<std::int64_t>(value));
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return skipped(); }
  bool string(Json::string_t& value) {
    if (depth_ != 1) return depth_ > 1;
    switch (field_) {
      case Field::UUID: record.UUID = std::move(value); return true;
      case Field::Name: record.Name = std::move(value); return true;
      case Field::DatastoreName: record.DatastoreName = std::move(value); return true;
      case Field::Unknown: return true;
      default: return false;
    }
  }
  bool binary(Json::binary_t&) { return skipped(); }

  bool start_object(std::size_t) { return open(); }
  bool end_object() { return --depth_, true; }
  bool start_array(std::size_t) {
    if (!skipped()) return false;  // the document itself must be an object
    ++depth_;
    return true;
  }
  bool end_array() { return --depth_, true; }

  bool key(Json::string_t& name) {
    if (depth_ == 1) field_ = fieldNamed(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  enum class Field { Unknown, UUID, Status, Name, Autostart, CPU, DatastoreName, Memory };

  static Field fieldNamed(const std::string& name) {
    if (name == "vm_uuid") return Field::UUID;
    if (name == "status") return Field::Status;
    if (name == "name") return Field::Name;
    if (name == "autostart") return Field::Autostart;
    if (name == "cpu") return Field::CPU;
    if (name == "datastore_name") return Field::DatastoreName;
    if (name == "memory") return Field::Memory;
    return Field::Unknown;
  }

  bool integer(std::int64_t value) {
    if (depth_ != 1) return depth_ > 1;
    switch (field_) {
      case Field::Status: record.Status = VMStatus{value}; return true;
      case Field::CPU: record.CPU = value; return true;
      case Field::Memory: record.Memory = value; return true;
      case Field::Unknown: return true;
      default: return false;
    }
  }

  // A value no field takes: fine under an unknown key or deeper, fatal under
  // a known key or as the whole document.
  bool skipped() const { return depth_ > 1 || (depth_ == 1 && field_ == Field::Unknown); }

  bool open() {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (!skipped()) return false;
    ++depth_;
    return true;
  }

  int depth_ = 0;  // 1 inside the record's own object
  Field field_ = Field::Unknown;
};

}  // namespace

std::optional<VirtualMachineOutput> FromJSON(std::string_view text) {
  // The parser takes a NUL byte for the end of its input and would accept
  // whatever follows one; JSON text has none outside its escapes.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  RecordReader reader;
  // Strict: the object must be the whole text, trailing bytes included.
  if (!Json::sax_parse(text.data(), text.data() + text.size(), &reader, nlohmann::detail::input_format_t::json, true))
    return std::nullopt;
  return std::move(reader.record);
}

}  // namespace orvo::entity
