// Reading SOAP replies as they arrive: each kind of reply a listing gets,
// cut at every byte, and replies that must be refused.
#include "orvo-vsphere/reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo::vsphere {
namespace {

// Feeds handwritten SOAP replies to ReadReply in pieces of a chosen size and checks what comes
// out. Objects of a listing arrive one at a time through a callback, which read() gathers in a
// vector; fields, a plain return value, a fault or the reason for refusal come back in the Reply.
// Bodies are put between kHead and kTail by envelope(). These strings must stay above kPage, which
// is built from them during static initialization, in order of definition.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<soapenv:Envelope xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>";
const std::string kTail = "</soapenv:Body></soapenv:Envelope>";

// The body goes in as it is, without escaping, so it must already be XML; that lets the tests pass
// character references and broken markup through.
std::string envelope(const std::string& body) { return kHead + body + kTail; }

// The type attribute uses a prefix declared on the val element itself, not the xsi prefix of the
// envelope, so a reader has to cope with both spellings. The value is not escaped either.
std::string property(const std::string& name, const std::string& type, const std::string& value) {
  return "<propSet><name>" + name +
         "</name><val xmlns:XMLSchema-instance=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "XMLSchema-instance:type=\"" +
         type + "\">" + value + "</val></propSet>";
}

// A page of two machines and a token, in the simulator's form; the second
// machine's name holds character references for U+0085 (a C1 control),
// U+202E (a bidi override) and DEL, which XML 1.0 carries.
const std::string kPage = envelope(
    "<RetrievePropertiesExResponse xmlns=\"urn:vim25\"><returnval><token>7</token>"
    "<objects><obj type=\"VirtualMachine\">vm-57</obj>" +
    property("name", "xsd:string", "DC0_H0_VM0") +
    property("runtime.powerState", "VirtualMachinePowerState", "poweredOn") +
    property("summary.config.numCpu", "xsd:int", "1") + "</objects><objects><obj type=\"VirtualMachine\">vm-60</obj>" +
    property("name", "xsd:string", "a&amp;b&#x85;&#x202E;&#x7F;&lt;") +
    // A value with structure: only its own text is kept, on both sides.
    property("config.uuid", "xsd:string", "u<nested>ignored</nested>1") +
    "<missingSet><path>config.instanceUuid</path><fault><fault xsi:type=\"NoPermission\"></fault></fault>"
    "</missingSet></objects></returnval></RetrievePropertiesExResponse>");

using Objects = std::vector<ObjectContent>;

// Clearing first lets one vector serve several replies in a row without objects of an earlier one
// showing up in a later check.
Reply read(const std::string& xml, Objects& objects, size_t chunk) {
  objects.clear();
  return ReadReply(
      xml, [&](ObjectContent&& o) { objects.push_back(std::move(o)); }, chunk);
}

TEST(ReplyReaderTest, ReadsAPageWhereverTheChunksEnd) {
  // Size 1 splits every tag, name and character reference; the last size hands over the whole page
  // at once. The result must be the same for all of them.
  for (const size_t chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, kPage.size()}) {
    Objects objects;
    const Reply r = read(kPage, objects, chunk);
    ASSERT_EQ(r.broken, "") << chunk;
    EXPECT_EQ(r.response, "RetrievePropertiesExResponse");
    EXPECT_EQ(r.FieldValue("token"), "7") << chunk;
    ASSERT_EQ(objects.size(), 2u) << chunk;
    EXPECT_EQ(objects[0].obj, "vm-57");
    ASSERT_EQ(objects[0].properties.size(), 3u);
    EXPECT_EQ(objects[0].properties[1].name, "runtime.powerState");
    EXPECT_EQ(objects[0].properties[1].value, "poweredOn");
    // The missingSet entry adds no property: config.instanceUuid is simply absent, leaving name
    // and config.uuid.
    ASSERT_EQ(objects[1].properties.size(), 2u);
    // The references come out as UTF-8: U+0085 is c2 85, U+202E is e2 80 ae, and DEL is the single
    // byte 7f. A hex escape in C++ takes in every hex digit after it, so a letter from a to f
    // right behind \x7f would change the byte.
    EXPECT_EQ(objects[1].properties[0].value, "a&b\xc2\x85\xe2\x80\xae\x7f<") << chunk;
    EXPECT_EQ(objects[1].properties[1].value, "u1");
  }
}

TEST(ReplyReaderTest, ReadsReferencesFieldsAndFaults) {
  Objects objects;
  const Reply content =
      read(envelope("<RetrieveServiceContentResponse xmlns=\"urn:vim25\"><returnval>"
                    "<rootFolder type=\"Folder\">group-d1</rootFolder><about><name>x</name></about>"
                    "<sessionManager type=\"SessionManager\">SessionManager</sessionManager></returnval>"
                    "</RetrieveServiceContentResponse>"),
           objects, 5);
  EXPECT_EQ(content.broken, "");
  ASSERT_EQ(content.fields.size(), 2u);  // "about" has structure: no leaf
  EXPECT_EQ(content.fields[0].name, "rootFolder");
  EXPECT_EQ(content.fields[0].type, "Folder");
  EXPECT_EQ(content.fields[0].value, "group-d1");
  EXPECT_EQ(content.FieldValue("sessionManager"), "SessionManager");
  // A returnval made of elements gives fields and leaves the value empty; one holding only text,
  // as in the next reply, gives value and valueType.
  EXPECT_EQ(content.value, "");

  const Reply found = read(envelope("<FindByInventoryPathResponse xmlns=\"urn:vim25\"><returnval "
                                    "type=\"ClusterComputeResource\">domain-c27</returnval>"
                                    "</FindByInventoryPathResponse>"),
                           objects, 3);
  EXPECT_EQ(found.valueType, "ClusterComputeResource");
  EXPECT_EQ(found.value, "domain-c27");
  // A path that leads nowhere is answered without a returnval. That is a sound reply, so broken
  // stays empty and only the empty value tells that nothing was found.
  const Reply none =
      read(envelope("<FindByInventoryPathResponse xmlns=\"urn:vim25\"></FindByInventoryPathResponse>"), objects, 3);
  EXPECT_EQ(none.broken, "");
  EXPECT_EQ(none.value, "");

  const Reply fault =
      read(envelope("<soapenv:Fault><faultcode>ServerFaultCode</faultcode><faultstring>Login failure</faultstring>"
                    "<detail><InvalidLoginFault xmlns=\"urn:vim25\" xsi:type=\"InvalidLogin\"></InvalidLoginFault>"
                    "</detail></soapenv:Fault>"),
           objects, 1);
  EXPECT_TRUE(fault.IsFault());
  EXPECT_EQ(fault.faultText, "Login failure");
  // The fault's type is the name of the element inside detail, not its xsi:type, which here says
  // InvalidLogin.
  EXPECT_EQ(fault.faultType, "InvalidLoginFault");
}

TEST(ReplyReaderTest, RefusesWhatIsNoSOAPReply) {
  struct Case {
    std::string xml;
    const char* broken;
  } cases[] = {
      {"", "the reply is empty"},
      {"<html><body>503</body></html>", "the reply is not a SOAP envelope"},
      {kHead + "<LoginResponse>", "the reply is not well-formed XML"},  // cut off
      {"<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaa\">]><e>&a;</e>",
       "the reply has a document type declaration, which SOAP does not allow"},
      // \x1b: ESC has no place in XML 1.0, raw or as a reference.
      {envelope("<R><returnval>a&#x1b;</returnval></R>"), "the reply is not well-formed XML"},
  };
  // The cut-off reply has no wrong byte in it, so its fault can show only once the input ends.
  for (const Case& c : cases) {
    Objects objects;
    const Reply r = read(c.xml, objects, 4);
    // Only the start of the message is compared, as long as the expected text, so details may
    // follow it. An empty message still fails, since it is shorter than any expected text.
    EXPECT_EQ(r.broken.substr(0, std::string(c.broken).size()), c.broken) << c.xml;
    EXPECT_TRUE(objects.empty());
  }
}

TEST(ReplyReaderTest, RefusesAValueWithoutBound) {
  Objects objects;
  // The token is 1048577 bytes, one more than the limit of 1048576. At 65536 bytes a chunk it
  // spans at least 17 chunks, so the length has to be counted across chunks, not within one.
  const std::string huge =
      envelope("<R><returnval><token>" + std::string((1 << 20) + 1, 'a') + "</token></returnval></R>");
  EXPECT_EQ(read(huge, objects, 65536).broken, "a value in the reply is longer than 1048576 bytes");
}

}  // namespace
}  // namespace orvo::vsphere
