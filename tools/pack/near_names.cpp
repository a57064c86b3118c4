#include "tools/pack/near_names.h"

#include <algorithm>
#include <cctype>

namespace {

char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Characters that read alike (a tag's 0 typed as O, its 1 as I or l).
bool LookAlike(char x, char y) {
  const std::string_view pairs[] = {"0o", "1i", "1l", "il"};
  for (std::string_view p : pairs)
    if ((Folded(x) == p[0] && Folded(y) == p[1]) || (Folded(x) == p[1] && Folded(y) == p[0])) return true;
  return false;
}

// Optimal string alignment distance in half edits, case ignored: every
// edit costs 2, a substitution by a look-alike 1.
size_t HalfEdits(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = 2 * i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = 2 * j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const char x = a[i - 1], y = b[j - 1];
      const size_t change = Folded(x) == Folded(y) ? 0 : LookAlike(x, y) ? 1 : 2;
      d[i][j] = std::min({d[i - 1][j] + 2, d[i][j - 1] + 2, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && Folded(x) == Folded(b[j - 2]) && Folded(a[i - 2]) == Folded(y))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 2);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string NearestName(std::string_view wrong, const std::vector<std::string>& names) {
  const size_t most = 2 * std::max<size_t>(1, wrong.size() / 4);
  std::string best;
  size_t best_edits = most + 1;
  for (const std::string& name : names) {
    const size_t edits = HalfEdits(wrong, name);
    if (edits < best_edits) {
      best = name;
      best_edits = edits;
    }
  }
  return best;
}
