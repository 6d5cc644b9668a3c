#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::vsphere {

// One object of a property collector's answer: its reference and the
// properties that came with it (a property the server could not read is
// missing, not empty).
struct ObjectContent {
  std::string obj;
  struct Property {
    std::string name;
    std::string value;  // the text of a simple value
  };
  std::vector<Property> properties;
};

// A leaf under the reply's returnval: "rootFolder" of type "Folder" holding
// "group-d1", or "token" holding a continuation token.
struct Field {
  std::string name;
  std::string type;
  std::string value;
};

// What a SOAP reply said, apart from the objects, which go to the reader's
// callback as they are read.
struct Reply {
  std::string response;          // the Body's element ("LoginResponse"); "Fault" for a fault
  std::string faultText;         // a fault's faultstring
  std::string faultType;         // the fault's detail element ("InvalidLoginFault"), if any
  std::string value, valueType;  // returnval's own text and type, where it is a reference
  std::vector<Field> fields;     // returnval's leaves
  std::string broken;            // why the reply could not be read; "" when it could

  bool IsFault() const { return response == "Fault"; }
  // The value of the field `name`, "" when there is none.
  std::string FieldValue(std::string_view name) const;
};

// Reads a SOAP reply as it arrives, chunk by chunk, without holding it
// whole: each object of a property collector's answer goes to `onObject`
// once read. A reply with a document type declaration is refused (SOAP has
// none, and it is how entity tricks begin); nothing reaches the network.
class ReplyReader {
 public:
  explicit ReplyReader(std::function<void(ObjectContent&&)> onObject = {});
  ~ReplyReader();
  ReplyReader(const ReplyReader&) = delete;
  ReplyReader& operator=(const ReplyReader&) = delete;

  // False once the reply is broken; later chunks are then ignored.
  bool Feed(std::string_view chunk);
  // The end of the reply.
  Reply Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A whole reply read at once, in chunks of `chunk` bytes (tests and the
// fuzz target use it to cut replies at every place).
Reply ReadReply(std::string_view xml, const std::function<void(ObjectContent&&)>& onObject = {}, size_t chunk = 65536);

}  // namespace orvo::vsphere
