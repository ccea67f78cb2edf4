// The login parameters under their lock.
#include "app/dialogs/login_params.h"

#include <atomic>
#include <mutex>

namespace tovrane::shell {
namespace {
struct LoginParams {
  std::recursive_mutex lock;  // the copying search holds it around the search
  std::vector<std::pair<std::string, std::string>> entries;
  std::string remembered_key;
  std::size_t next = 0;  // where a continued search starts
};
std::atomic<bool> logged_in{false};

LoginParams& login_params() {
  static LoginParams value;
  return value;
}

// Folds A to Z alone, so the result does not depend on a locale; bytes from 0x80 up must match
// exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

// With entries Url, Name, URL, a search for "url" gives the first and sets next to 1; null then
// gives the third and sets next to 3. After a miss next stands at the end, so null calls keep
// answering null until a key or a new list resets it.
const char* GetLoginParam(const char* key) {
  auto& p = login_params();
  std::lock_guard hold(p.lock);
  if (key) {
    p.remembered_key = key;
    p.next = 0;
  }
  for (std::size_t i = p.next; i < p.entries.size(); ++i) {
    if (!SameIgnoringCase(p.entries[i].first, p.remembered_key)) continue;
    p.next = i + 1;
    return p.entries[i].second.c_str();
  }
  p.next = p.entries.size();
  return nullptr;
}

std::string GetLoginParamCopy(const char* key) {
  // GetLoginParam takes this lock again, so it must be recursive; holding it here keeps another
  // thread from replacing the list before the value is copied.
  std::lock_guard hold(login_params().lock);
  const char* const value = GetLoginParam(key);
  return value ? value : "";
}

void ClearLoginParams() {
  auto& p = login_params();
  std::lock_guard hold(p.lock);
  // remembered_key stays, so a null search afterwards looks for the old key from the start of the
  // next list.
  p.entries.clear();
  p.next = 0;
}

void SetLoginParams(std::vector<std::pair<std::string, std::string>> params) {
  auto& p = login_params();
  std::lock_guard hold(p.lock);
  p.entries = std::move(params);
  p.next = 0;
}

bool LoggedIn() { return logged_in.load(); }
void SetLoggedIn(const bool value) { logged_in.store(value); }

}  // namespace tovrane::shell
