// Where a manifest may hold characters beyond ASCII: in comments only.
#include <gtest/gtest.h>

#include "tools/pack/manifest_text.h"

namespace {

TEST(ManifestText, CharactersBeyondAsciiOnlyInComments) {
  struct Case {
    const char* text;
    int line;  // of the first refused character; 0: none
    bool in_string;
  };
  const Case cases[] = {
      {"# caf\xc3\xa9\n[ZOMK_ST]\ntitle = \"Cafe\" # caf\xc3\xa9\n", 0, false},
      {"x = \"# not a comment \xc2\xa1\"\n", 1, true},
      {"x = 'lit\xc3\xa9ral'\n", 1, true},
      {"x = \"\"\"multi\nline\n\"\"\"\ny = '''\n\xc2\xa1'''\n", 5, true},
      {"x = \"escaped \\\" quote\" # \xc2\xa1\n", 0, false},
      {"[ZOMK_ST]\nx = 1 \xc2\xa1\n", 2, false},
      {"x = \"unclosed\n\xc2\xa1 = 1\n", 2, false},
      {"a = 1\nb = 2\n\xe3\x80\x80" "c = 3\n", 3, false},
  };
  for (const Case& c : cases) {
    const StrayCharacter stray = FindStrayNonAscii(c.text);
    EXPECT_EQ(stray.line, c.line) << c.text;
    EXPECT_EQ(stray.in_string, c.in_string) << c.text;
  }
}

}  // namespace
