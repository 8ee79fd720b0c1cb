// kxcalc on documents whose bytes are not what the program writes: the JSON
// output stays valid JSON and the exit status is one of the documented ones.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "document/files_fixture.h"

using namespace files_test;

namespace {

// kxcalc --json on a document; the exit status (-1 when it did not exit) and the output.
int kxcalcJson(const TempDir& dir, const std::string& document, std::string& out) {
  const std::string binary = KX_RUNTIME_DIR "/kxcalc";
  const std::string outFile = dir.file("out.json");
  const std::string command = binary + " --json " + document + " >" + outFile + " 2>/dev/null </dev/null";
  const int raw = std::system(command.c_str());
  out = readText(outFile);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(KxcalcDamaged, SpecieNamesThatAreNotUtf8StillGiveJson) {
  TempDir dir;
  const char* const names[] = {"\xc0\xff", "N\x80", "\xe2\x82"};  // lone and cut-off lead bytes
  for (const char* name : names) {
    SCOPED_TRACE(name);
    buildSmallDiagram();
    std::snprintf(gDoc.species[0].name, sizeof gDoc.species[0].name, "%s", name);
    const std::string document = dir.file("names.kx1");
    ASSERT_EQ(writeDocument(document.c_str()), 1);
    initDocument();
    std::string out;
    const int status = kxcalcJson(dir, document, out);
    EXPECT_TRUE(status == 0 || status == 1) << status;
    const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    EXPECT_NE(j["states"][0]["composition"][0]["name"].get<std::string>().find("\xef\xbf\xbd"), std::string::npos);
  }
}

}  // namespace
