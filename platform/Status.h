// Status: success, or a failure named by its message-table key plus the
// texts for "%1" and "%2". Whoever shows it does the wording.
#pragma once

#include <string>
#include <utility>

namespace bw {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  // REQUIRES: `key` is not empty.
  static Status Failure(std::string key, std::string insert1 = {},
                        std::string insert2 = {}) {
    Status s;
    s.key_ = std::move(key);
    s.insert1_ = std::move(insert1);
    s.insert2_ = std::move(insert2);
    return s;
  }

  bool IsOk() const { return key_.empty(); }
  const std::string& Key() const { return key_; }
  // n is 1 or 2; any other n gives the empty text.
  const std::string& Insert(int n) const {
    static const std::string kNone;
    return n == 1 ? insert1_ : n == 2 ? insert2_ : kNone;
  }

 private:
  std::string key_, insert1_, insert2_;
};

}  // namespace bw
