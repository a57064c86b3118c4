// Where a manifest may hold characters beyond ASCII: in comments only.
#include <gtest/gtest.h>

#include "tools/pack/manifest_text.h"

namespace {

TEST(ManifestText, CharactersBeyondAsciiOnlyInComments) {
  struct Case {
    const char* text;
    int line;  // of the first refused character; 0: none
  };
  const Case cases[] = {
      {"# caf\xc3\xa9\n[ZOMK_ST]\ntitle = \"Cafe\" # caf\xc3\xa9\n", 0},
      {"x = \"# not a comment \xc2\xa1\"\n", 1},
      {"x = 'lit\xc3\xa9ral'\n", 1},
      {"x = \"\"\"multi\nline\n\"\"\"\ny = '''\n\xc2\xa1'''\n", 5},
      {"x = \"escaped \\\" quote\" # \xc2\xa1\n", 0},
      {"[ZOMK_ST]\nx = 1 \xc2\xa1\n", 2},
      {"x = \"unclosed\n\xc2\xa1 = 1\n", 2},
      {"a = 1\nb = 2\n\xe3\x80\x80" "c = 3\n", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(LineOfStrayNonAscii(c.text), c.line) << c.text;
}

}  // namespace
