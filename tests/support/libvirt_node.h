// Node files for libvirt's test driver: a whole fake host (domains in any
// state, storage pools with volumes) described in one XML file and opened as
// test:///ABSOLUTE/PATH.xml, with no daemon and no hypervisor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace orvo::e2e::libvirt {

struct NodeDisk {
  std::string source;           // <source file=...>: a path or "[datastore1] dir/disk.vmdk"; empty: none
  std::string device = "disk";  // "disk", "cdrom", ...
  std::string target = "vda";   // the guest's device name
};

struct NodeDomain {
  std::string name;
  std::string uuid;   // empty: none written (libvirt picks one at every connect)
  int runstate = -1;  // virDomainState number for <test:runstate>; -1: none (running)
  std::uint64_t memoryKiB = 1024 * 1024;
  std::uint64_t currentMemoryKiB = 0;  // 0: not written (the same as memoryKiB)
  int vcpus = 1;                       // maximum
  int currentVcpus = 0;                // 0: not written (the same as vcpus)
  std::vector<NodeDisk> disks;
  bool transient = false;
};

struct NodeVolume {
  std::string name;
  std::string path;  // empty: none written (libvirt makes it the pool's path, "/" and the name)
};

struct NodePool {
  std::string name;
  std::string uuid;  // empty: none written
  std::string targetPath;
  std::vector<NodeVolume> volumes;
};

struct Node {
  std::vector<NodeDomain> domains;
  std::vector<NodePool> pools;
};

// Text for an XML element or a quoted attribute: the five markup characters
// as entities, and tab, line feed and carriage return as character references
// so that they survive the parser's normalisation of white space.
std::string XmlEscape(const std::string& text);

// The node file's text. Every name and path is escaped for XML; tab, line feed
// and carriage return become character references so that they survive the
// parser's normalisation of white space.
std::string NodeXML(const Node& node);

// A node file written to a fresh temporary directory, removed with it when the
// value goes away.
class NodeFile {
 public:
  explicit NodeFile(const Node& node);
  explicit NodeFile(const std::string& xml);  // a text of the caller's own

  const std::string& Path() const { return path_; }
  std::string URI() const { return "test://" + path_; }

 private:
  ScratchDir dir_{"orvo-node"};
  std::string path_;
};

// A domain with UUID TestUUID(uuid), the virDomainState `runstate`, and its
// first disk at `disk` (none when empty).
NodeDomain MakeDomain(std::string name, int uuid, int runstate, std::uint64_t memoryKiB, int vcpus,
                      std::string disk = "");

// A UUID in canonical form made from a number, so that test expectations can
// name it: 00000000-0000-4000-8000-00000000002a for 42.
std::string TestUUID(std::uint64_t n);

}  // namespace orvo::e2e::libvirt
