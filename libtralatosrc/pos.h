#ifndef TRALATOSRC_POS_H
#define TRALATOSRC_POS_H
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// A file name kept once per process: every message of a catalog and every
// reference to the same source file share one copy, so a position costs a
// pointer instead of a string of its own.  The copies are never freed, which
// keeps every handle valid to the end, static destructors included.
// Interning is safe from several threads at once; copying is a pointer copy.
class interned_name {
 public:
  // One interned name: its length and characters side by side (packed with
  // the other names, so that lookups touch little memory), and the string
  // for the call sites that want one.
  struct entry {
    const std::string *full;
    size_t size;
    char chars[1];  // SIZE characters and a NUL
  };

  interned_name() noexcept : e_(&empty_entry_) {}
  interned_name(std::string_view s) : e_(intern(s)) {}
  interned_name(const std::string &s) : e_(intern(s)) {}
  interned_name(const char *s) : e_(intern(s)) {}

  const std::string &str() const noexcept { return *e_->full; }
  operator const std::string &() const noexcept { return *e_->full; }
  const char *c_str() const noexcept { return e_->chars; }
  const char *data() const noexcept { return e_->chars; }
  size_t size() const noexcept { return e_->size; }
  size_t length() const noexcept { return e_->size; }
  bool empty() const noexcept { return e_->size == 0; }
  std::string_view view() const noexcept { return std::string_view(e_->chars, e_->size); }
  int compare(const interned_name &o) const noexcept {
    return e_ == o.e_ ? 0 : view().compare(o.view());
  }
  int compare(const std::string &o) const noexcept { return view().compare(o); }
  // Equal names have one copy, so the copy's address identifies the name.
  const void *identity() const noexcept { return e_; }

  friend bool operator==(const interned_name &a, const interned_name &b) noexcept {
    return a.e_ == b.e_;
  }
  friend bool operator==(const interned_name &a, const std::string &b) noexcept {
    return a.view() == b;
  }
  friend bool operator==(const interned_name &a, const char *b) noexcept { return a.view() == b; }
  friend bool operator<(const interned_name &a, const interned_name &b) noexcept {
    return a.compare(b) < 0;
  }

 private:
  static const entry *intern(std::string_view s);
  static const std::string empty_;
  static const entry empty_entry_;
  const entry *e_;
};

inline std::string operator+(const interned_name &a, const std::string &b) { return a.str() + b; }
inline std::string operator+(const std::string &a, const interned_name &b) { return a + b.str(); }
inline std::string operator+(const interned_name &a, const char *b) { return a.str() + b; }
inline std::string operator+(const char *a, const interned_name &b) { return a + b.str(); }
inline std::string operator+(const interned_name &a, char b) { return a.str() + b; }
std::ostream &operator<<(std::ostream &out, const interned_name &name);

template <>
struct std::hash<interned_name> {
  size_t operator()(const interned_name &n) const noexcept {
    return std::hash<const void *>()(n.identity());
  }
};

// A file name and a line; the largest line value stands for "no line".
struct source_position {
  interned_name file_name;
  size_t line_number = 0;
};
constexpr size_t NO_LINE = SIZE_MAX;
inline bool operator==(const source_position &a, const source_position &b) {
  return a.line_number == b.line_number && a.file_name == b.file_name;
}
#endif
