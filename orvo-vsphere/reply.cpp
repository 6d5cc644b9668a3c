/*
 * Parses SOAP replies with libxml2's push parser and its SAX callbacks, so objects are handed out
 * while bytes are still coming in and no document tree is needed. Feed passes chunks to the
 * parser, which calls onStart, onText and onEnd; these find the State through the parser's private
 * pointer and decide by depth where text goes. Objects leave through the callback, everything else
 * gathers in the Reply that Finish hands over. The first reason for failure is kept in `broken`
 * and ends the reading. Finish moves the Reply out, so it is to be called once, after the last
 * Feed.
 */
#include "orvo-vsphere/reply.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace orvo::vsphere {

// Where the parser's callbacks keep what they read. Depths count from the
// envelope's Body (0): the response (1), returnval or faultstring (2), a
// returnval's leaf or objects (3), obj or propSet (4), name or val (5).
struct ReplyReader::State {
  std::function<void(ObjectContent&&)> onObject;
  xmlParserCtxtPtr parser = nullptr;
  Reply reply;
  int depth = -1;   // -1 outside the Body
  int skipped = 0;  // open elements below what is read
  bool inObjects = false;
  ObjectContent object;
  std::string pendingName;
  // Points into `reply`, `object` or `leafText`, or is null where text is dropped. onStart sets it
  // to null before it adds a property, so growth of the vector leaves no pointer to a moved string
  // in use.
  std::string* text = nullptr;    // where character data goes now
  std::string* resume = nullptr;  // where it goes again after a skipped element
  // Counts the bytes offered, also after a stop, so that Finish can tell an empty reply from a bad
  // one.
  size_t fed = 0;
  std::string leafName, leafType, leafText;
  // Set by a child element; such a leaf is structured rather than plain text, and onEnd leaves it
  // out of the fields.
  bool leafHasChildren = false;
  bool stopped = false;
};

namespace {

// No value of a listing is near this; a server that sends more is broken
// or hostile, and must not make the helper grow without bound.
constexpr size_t kTextLimit = 1 << 20;

using State = ReplyReader::State;

State& stateOf(void* ctx) {
  auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
  return *static_cast<State*>(parser->_private);
}

// Keeps an earlier reason if there is one: xmlStopParser makes the parser report an error of its
// own, which would otherwise hide the real cause.
void stop(State& s, std::string why) {
  if (s.reply.broken.empty()) s.reply.broken = std::move(why);
  s.stopped = true;
  xmlStopParser(s.parser);
}

bool is(const xmlChar* name, const char* want) { return std::strcmp(reinterpret_cast<const char*>(name), want) == 0; }

std::string typeAttribute(int count, const xmlChar** attributes) {
  // SAX2 attributes come in fives: local name, prefix, URI, value, end.
  for (int i = 0; i < count; ++i) {
    const xmlChar** a = attributes + i * 5;
    // Only a "type" without a namespace counts, as in <rootFolder type="Folder">; an xsi:type has
    // a URI and is passed over. The value is the range from a[3] to a[4] and is not
    // null-terminated, hence the two pointers.
    if (is(a[0], "type") && a[2] == nullptr)
      return std::string(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]));
  }
  return "";
}

void onStart(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**, int count, int,
             const xmlChar** attributes) {
  State& s = stateOf(ctx);
  // Inside a skipped element only the nesting is counted. With <x><y/></x> skipped at x, the count
  // goes 1, 2, 1, 0, and reading resumes at 0.
  if (s.skipped > 0) {
    ++s.skipped;
    return;
  }
  if (s.depth < 0) {
    // Compares the local name, so the envelope may use any prefix. Everything before the Body, a
    // Header for instance, leaves the depth at -1.
    if (is(local, "Body")) s.depth = 0;
    return;
  }
  const int depth = ++s.depth;
  // Remembered in case this element turns out to be skipped: onEnd then puts it back, so the
  // parent's text after the child is still collected.
  s.resume = s.text;
  s.text = nullptr;
  switch (depth) {
    case 1: s.reply.response = reinterpret_cast<const char*>(local); return;
    case 2:
      if (s.reply.IsFault() && is(local, "faultstring")) {
        s.text = &s.reply.faultText;
      } else if (!s.reply.IsFault() && is(local, "returnval")) {
        s.reply.valueType = typeAttribute(count, attributes);
        s.text = &s.reply.value;
      } else if (!s.reply.IsFault() || !is(local, "detail")) {
        // The depth is taken back at once because onEnd does not lower it for skipped elements. A
        // fault's detail is the one other element let through, as its child names the fault's
        // type.
        s.skipped = 1, --s.depth;
      }
      return;
    case 3:
      if (s.reply.IsFault()) {
        // The first element under the detail gives the type; its content is skipped.
        if (s.reply.faultType.empty()) s.reply.faultType = reinterpret_cast<const char*>(local);
        s.skipped = 1, --s.depth;
        return;
      }
      // Also drops the white space that an indented reply has between returnval and its first
      // child.
      s.reply.value.clear();  // returnval holds elements, not a reference
      s.reply.valueType.clear();
      if (is(local, "objects")) {
        s.inObjects = true;
        s.object = ObjectContent{};
      } else {
        s.leafName = reinterpret_cast<const char*>(local);
        s.leafType = typeAttribute(count, attributes);
        s.leafText.clear();
        s.leafHasChildren = false;
        s.text = &s.leafText;
      }
      return;
    case 4:
      if (s.inObjects && is(local, "obj")) {
        s.text = &s.object.obj;
      } else if (s.inObjects && is(local, "propSet")) {
        s.pendingName.clear();
        s.object.properties.emplace_back();
      } else {
        // Matters for a leaf, which is then dropped at its end. Among an object's parts, those
        // other than obj and propSet are skipped here too.
        s.leafHasChildren = true;
        s.skipped = 1, --s.depth;
      }
      return;
    case 5:
      if (s.inObjects && !s.object.properties.empty() && is(local, "name")) {
        s.text = &s.object.properties.back().name;
      } else if (s.inObjects && !s.object.properties.empty() && is(local, "val")) {
        s.text = &s.object.properties.back().value;
      } else {
        s.skipped = 1, --s.depth;
      }
      return;
    default: s.skipped = 1, --s.depth; return;
  }
}

void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  State& s = stateOf(ctx);
  if (s.skipped > 0) {
    if (--s.skipped == 0) s.text = s.resume;
    return;
  }
  if (s.depth < 0) return;
  const int depth = s.depth--;
  // Text between elements, mostly indentation, must not be added to the value just ended.
  s.text = nullptr;
  if (depth == 3 && !s.reply.IsFault()) {
    if (s.inObjects) {
      s.inObjects = false;
      // The callback runs inside Feed, and gets the object by move; a fresh one replaces it
      // because a moved-from object has no defined content.
      if (s.onObject) s.onObject(std::move(s.object));
      s.object = ObjectContent{};
    } else if (!s.leafHasChildren) {
      s.reply.fields.push_back({std::move(s.leafName), std::move(s.leafType), std::move(s.leafText)});
    }
  } else if (depth == 0) {
    s.depth = -1;  // after the Body
  }
}

void onText(void* ctx, const xmlChar* chars, int length) {
  State& s = stateOf(ctx);
  if (s.text == nullptr || s.skipped > 0) return;
  // Checked before appending, as the parser may deliver one value in several pieces. A value of
  // exactly 1048576 bytes still fits.
  if (s.text->size() + static_cast<size_t>(length) > kTextLimit) {
    stop(s, "a value in the reply is longer than " + std::to_string(kTextLimit) + " bytes");
    return;
  }
  s.text->append(reinterpret_cast<const char*>(chars), static_cast<size_t>(length));
}

void onDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  stop(stateOf(ctx), "the reply has a document type declaration, which SOAP does not allow");
}

void onEntity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  stop(stateOf(ctx), "the reply declares an entity, which SOAP does not allow");
}

void onError(void* ctx, const xmlError* error) {
  auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
  // An error can be raised before the constructor has attached the State.
  if (parser == nullptr || parser->_private == nullptr) return;
  State& s = stateOf(ctx);
  // Warnings do not spoil a reply, and a reason already set, such as that of onDoctype, stays.
  if (error == nullptr || error->level < XML_ERR_ERROR || !s.reply.broken.empty()) return;
  std::string message = error->message != nullptr ? error->message : "malformed XML";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  s.reply.broken = "the reply is not well-formed XML (" + message + ", line " + std::to_string(error->line) + ")";
}

void onStructuredError(void* ctx, xmlErrorPtr error) { onError(ctx, error); }

xmlSAXHandler saxHandler() {
  xmlSAXHandler h;
  // A null member means no callback, so the parser's default tree-building handlers are not used.
  std::memset(&h, 0, sizeof h);
  // Without this mark libxml2 would ignore the namespace-aware callbacks and the structured error
  // handler.
  h.initialized = XML_SAX2_MAGIC;
  h.startElementNs = onStart;
  h.endElementNs = onEnd;
  h.characters = onText;
  h.cdataBlock = onText;
  h.internalSubset = onDoctype;
  h.entityDecl = onEntity;
  h.serror = onStructuredError;
  return h;
}

}  // namespace

std::string Reply::FieldValue(std::string_view name) const {
  for (const Field& f : fields)
    if (f.name == name) return f.value;
  return "";
}

ReplyReader::ReplyReader(std::function<void(ObjectContent&&)> onObject) : state_(std::make_unique<State>()) {
  state_->onObject = std::move(onObject);
  xmlSAXHandler handler = saxHandler();
  state_->parser = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
  if (state_->parser == nullptr) {
    state_->reply.broken = "out of memory";
    state_->stopped = true;
    return;
  }
  // The State lives on the heap under state_, so this address holds for as long as the reader
  // does.
  state_->parser->_private = state_.get();
  // The structured error handler gets the parser as its context.
  xmlCtxtUseOptions(state_->parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  state_->parser->sax->serror = onStructuredError;
}

ReplyReader::~ReplyReader() {
  if (state_->parser != nullptr) {
    // xmlFreeParserCtxt does not free a document the parser may have made, so that goes first; a
    // null one is accepted.
    xmlFreeDoc(state_->parser->myDoc);
    xmlFreeParserCtxt(state_->parser);
  }
}

bool ReplyReader::Feed(std::string_view chunk) {
  State& s = *state_;
  s.fed += chunk.size();
  while (!s.stopped && !chunk.empty()) {
    // The parser takes an int's worth at a time.
    const size_t n = std::min<size_t>(chunk.size(), 1 << 30);
    if (xmlParseChunk(s.parser, chunk.data(), static_cast<int>(n), 0) != 0 && s.reply.broken.empty())
      s.reply.broken = "the reply is not well-formed XML";
    if (!s.reply.broken.empty()) s.stopped = true;
    chunk.remove_prefix(n);
  }
  return !s.stopped;
}

Reply ReplyReader::Finish() {
  State& s = *state_;
  if (s.fed == 0) {
    s.reply.broken = "the reply is empty";
    return std::move(s.reply);
  }
  if (!s.stopped) {
    // The closing call with the terminate flag is what finds a reply cut off in the middle, since
    // its chunks alone raise no error.
    if (xmlParseChunk(s.parser, nullptr, 0, 1) != 0 && s.reply.broken.empty())
      s.reply.broken = "the reply is not well-formed XML";
    s.stopped = true;
  }
  // Well-formed XML without an element inside a Body, such as an HTML page written as XML, ends
  // here.
  if (s.reply.broken.empty() && s.reply.response.empty())
    s.reply.broken =
        s.parser != nullptr && s.parser->wellFormed ? "the reply is not a SOAP envelope" : "the reply is empty";
  return std::move(s.reply);
}

Reply ReadReply(std::string_view xml, const std::function<void(ObjectContent&&)>& onObject, size_t chunk) {
  ReplyReader reader(onObject);
  // A step of 0 would never advance the loop.
  if (chunk == 0) chunk = 1;
  for (size_t at = 0; at < xml.size(); at += chunk) {
    if (!reader.Feed(xml.substr(at, chunk))) break;
  }
  return reader.Finish();
}

}  // namespace orvo::vsphere
