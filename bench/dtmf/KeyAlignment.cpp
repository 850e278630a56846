#include "bench/dtmf/KeyAlignment.h"

#include <algorithm>
#include <vector>

namespace bw {

KeyScore ScoreKeys(std::string_view sent, std::string_view heard) {
  const size_t n = sent.size();
  const size_t m = heard.size();
  // cost[i][j]: edits to turn sent[0, i) into heard[0, j).
  std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1));
  for (size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const int diagonal =
          cost[i - 1][j - 1] + (sent[i - 1] == heard[j - 1] ? 0 : 1);
      cost[i][j] = std::min({diagonal, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
    }
  }
  KeyScore score;
  score.sent = static_cast<int>(n);
  auto index = [](char key) {
    const size_t k = kDtmfKeys.find(key);
    return k == std::string_view::npos ? size_t{0} : k;
  };
  for (char key : sent) ++score.sent_by_key[index(key)];
  // Sent "12" and heard "13" cost 1: the walk starts at (2, 2), takes 3 in place of 2 as one false
  // key, then finds 1 at (1, 1).
  size_t i = n;
  size_t j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && sent[i - 1] == heard[j - 1] &&
        cost[i][j] == cost[i - 1][j - 1]) {
      ++score.found;
      ++score.found_by_key[index(sent[i - 1])];
      --i;
      --j;
    } else if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + 1) {
      ++score.false_keys;  // heard in place of another
      --i;
      --j;
    } else if (j > 0 && cost[i][j] == cost[i][j - 1] + 1) {
      ++score.false_keys;  // heard where nothing was sent
      --j;
    } else {
      // No test above fits, so the sent key has no partner. It adds to no counter here: the misses
      // are `sent` minus `found`.
      --i;  // missed
    }
  }
  return score;
}

}  // namespace bw
