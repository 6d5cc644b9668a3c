// MakeTestCertificates (tests/support/vsphere_simulator.h), with the openssl
// command.
#include "tests/support/files.h"
#include "tests/support/run_orvo.h"
#include "tests/support/tools.h"
#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {

bool MakeTestCertificates(const std::string& directory, TestCertificates* out, std::string* error,
                          const std::string& prefix) {
  const std::string openssl = FindProgram("openssl");
  if (openssl.empty()) {
    *error = "openssl is not installed (Debian: openssl)";
    return false;
  }
  // The prefix is glued to the file names: directory "/tmp/t" and prefix "b-" give
  // "/tmp/t/b-ca.pem", so sets with different prefixes can share a directory.
  const std::string base = directory + "/" + prefix;
  const std::string caKey = base + "ca.key";
  // Filled in before any command runs: after a later failure these paths may name files that do
  // not exist.
  out->caFile = base + "ca.pem";
  out->certFile = base + "server.pem";
  out->keyFile = base + "server.key";
  const std::string request = base + "server.csr";
  const std::string extensions = base + "server.ext";
  // Signing reads these from a file because "x509 -req" does not by default copy extensions from
  // the request. Clients match the address or name they dialled against subjectAltName, hence both
  // entries.
  WriteFile(extensions,
            "basicConstraints = critical, CA:FALSE\n"
            "keyUsage = critical, digitalSignature, keyEncipherment\n"
            "extendedKeyUsage = serverAuth\n"
            "subjectAltName = IP:127.0.0.1, DNS:localhost\n");

  // The order matters: the last step signs the second's request with the first's CA key and
  // certificate. With -nodes the keys are unencrypted, so nothing prompts for a passphrase.
  const std::vector<std::vector<std::string>> steps = {
      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", out->caFile, "-days", "2", "-subj",
       "/CN=orvo test CA " + prefix, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
       "keyUsage=critical,keyCertSign,cRLSign"},
      {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", out->keyFile, "-out", request, "-subj", "/CN=127.0.0.1"},
      {"x509", "-req", "-in", request, "-CA", out->caFile, "-CAkey", caKey, "-CAcreateserial", "-out", out->certFile,
       "-days", "2", "-extfile", extensions},
  };
  for (const auto& step : steps) {
    RunOptions run;
    run.program = openssl;
    run.args = step;
    run.env = {{"PATH", "/usr/bin:/bin"}, {"HOME", directory}, {"RANDFILE", base + "rnd"}};
    run.timeoutSeconds = 300;  // a new RSA key takes a while, and longer on a loaded machine
    RunResult r = RunProcess(run);
    // A run killed at the timeout keeps status -1, so it fails here too.
    if (r.status != 0) {
      *error = "openssl " + step[0] + ": " + r.err;
      return false;
    }
  }
  return true;
}

}  // namespace orvo::e2e
