// "Did you mean": the known name nearest to a misspelt one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The name of `names` fewest edits (insertions, deletions, substitutions,
// swaps of neighbours; case ignored; a look-alike such as O for 0 counts
// half) away from `wrong`, when it is near
// enough to be what was meant (a quarter of its length at most, at least
// 1); empty otherwise.
std::string NearestName(std::string_view wrong, const std::vector<std::string>& names);
