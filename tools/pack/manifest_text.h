// A check of a manifest's text before the TOML parser sees it. The parser
// packaged with Debian (toml++ 3.3) misbehaves on some characters beyond
// ASCII between a manifest's tokens (it reaches code it assumes
// unreachable), so such characters are welcome in comments only. The
// player reads single-byte text anyway: a text that needs other bytes goes
// in a file, named with NAME_file, whose bytes are stored as they are.
#pragma once

#include <string_view>

struct StrayCharacter {
  int line = 0;            // 1-based; 0 when the text is fine
  bool in_string = false;  // it stands inside a string (else between tokens)
};

// The first character beyond ASCII outside a comment.
StrayCharacter FindStrayNonAscii(std::string_view text);
