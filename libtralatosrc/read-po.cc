// The PO syntax: a lexer over the whole input and a parser that hands each
// comment, domain directive and entry to the reader.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <error.h>
#include <iconv.h>
#include <signal.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/fatal-signal.h"
#include "lib/progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "libtralatosrc/utf8-valid.h"

extern thread_local bool po_parse_aborted;
extern thread_local bool po_lex_pass_obsolete_entries_value;

namespace {

// Eight bytes at a time: whether a word holds a byte of value B, and whether
// it holds a byte above ASCII.
constexpr uint64_t ones = 0x0101010101010101ull;
constexpr uint64_t highs = 0x8080808080808080ull;
inline uint64_t load_word(const char *p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}
inline uint64_t has_byte(uint64_t w, unsigned char b) {
  uint64_t x = w ^ (ones * b);
  return (x - ones) & ~x & highs;
}

// Whether the N bytes at P are all ASCII.
bool all_ascii(const char *p, size_t n) {
  size_t i = 0;
#ifdef __SSE2__
  for (; i + 16 <= n; i += 16)
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))) != 0)
      return false;
#endif
  for (; i + 8 <= n; i += 8)
    if (load_word(p + i) & highs) return false;
  for (; i < n; i++)
    if ((unsigned char)p[i] >= 0x80) return false;
  return true;
}

enum tok_kind {
  T_EOF,
  T_COMMENT,
  T_DOMAIN,
  T_MSGCTXT,
  T_MSGID,
  T_MSGID_PLURAL,
  T_MSGSTR,
  T_MSGSTR_IDX,
  T_STRING,
  T_PREV_MSGCTXT,
  T_PREV_MSGID,
  T_PREV_MSGID_PLURAL,
  T_PREV_STRING,
  T_JUNK
};

struct token {
  tok_kind kind = T_EOF;
  std::string text;
  size_t line = 0;
  bool obsolete = false;
  unsigned long index = 0;
  // A comment that the reader does not take is checked in place, not
  // copied: TEXT stays empty, and the line's text is the input's bytes.
  bool dropped = false;
  std::string_view raw;  // a comment's text in the input, when it holds no NUL
  std::string_view comment_text() const { return raw.data() != nullptr ? raw : text; }
};

const char *keyword_name(tok_kind k) {
  switch (k) {
    case T_DOMAIN:
      return "domain";
    case T_MSGCTXT:
    case T_PREV_MSGCTXT:
      return "msgctxt";
    case T_MSGID:
    case T_PREV_MSGID:
      return "msgid";
    case T_MSGID_PLURAL:
    case T_PREV_MSGID_PLURAL:
      return "msgid_plural";
    case T_MSGSTR:
    case T_MSGSTR_IDX:
      return "msgstr";
    default:
      return "";
  }
}

// A mapped catalog that another program shortens while it is read has
// pages past its new end that cannot be read: touching one raises SIGBUS.
// The reader then reports a read error, as reading the file would have,
// instead of dying by the signal; the fatal-signal actions first remove
// the temporary files of outputs under way.
namespace {
struct mapped_region {
  std::atomic<const char *> start{nullptr};
  size_t size = 0;
  char message[4400];
  size_t message_len = 0;
};
mapped_region mapped_regions[4];
std::mutex mapped_regions_lock;
bool bus_handler_ours = false;
struct sigaction previous_bus_action;  // for faults outside the mappings

void on_bus_error(int sig, siginfo_t *info, void *context) {
  const char *addr = static_cast<const char *>(info->si_addr);
  for (mapped_region &r : mapped_regions) {
    const char *start = r.start.load(std::memory_order_acquire);
    if (start != nullptr && addr >= start && addr < start + r.size) {
      run_fatal_signal_actions();
      ssize_t written = write(STDERR_FILENO, r.message, r.message_len);
      (void)written;
      _exit(EXIT_FAILURE);
    }
  }
  if (previous_bus_action.sa_flags & SA_SIGINFO) {
    previous_bus_action.sa_sigaction(sig, info, context);
    return;
  }
  if (previous_bus_action.sa_handler != SIG_DFL && previous_bus_action.sa_handler != SIG_IGN) {
    previous_bus_action.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A slot for the mapping of FILE_NAME (SIZE bytes from START), or null
// when none is free or the handler cannot be set: the file is then read.
// A handler that was there before still gets the faults outside the
// mappings.
mapped_region *guard_mapping(const char *start, size_t size, const std::string &file_name) {
  std::lock_guard<std::mutex> hold(mapped_regions_lock);
  if (!bus_handler_ours) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_bus_error;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGBUS, &sa, &previous_bus_action) != 0) return nullptr;
    bus_handler_ours = true;
  }
  for (mapped_region &r : mapped_regions) {
    if (r.start.load(std::memory_order_relaxed) != nullptr) continue;
    std::string text = xstringprintf(_("error while reading \"%s\""), file_name.c_str());
    int n = snprintf(r.message, sizeof r.message, "%s: %s: %s\n", program_name ? program_name : "",
                     text.c_str(), strerror(EIO));
    if (n < 0 || (size_t)n >= sizeof r.message) return nullptr;
    r.message_len = (size_t)n;
    r.size = size;
    r.start.store(start, std::memory_order_release);
    return &r;
  }
  return nullptr;
}
}  // namespace

struct lexer {
  // The input, followed by NUL padding: the file mapped, or read into
  // buffer.
  std::string_view data;
  std::string buffer;
  void *mapped = nullptr;
  size_t mapped_size = 0;
  mapped_region *mapped_guard = nullptr;
  size_t len = 0;
  size_t pos = 0;
  size_t line = 1;
  interned_name file_name;
  bool pass_obsolete = false;
  bool reuse_buffers = false;          // string tokens keep their buffers
  bool only_special_comments = false;  // the reader takes only "#," "#=" "#!" lines
  bool in_obsolete = false;            // the rest of this line belongs to a "#~" entry
  bool in_prev = false;                // the rest of this line holds previous strings
  // The declared charset.
  const char *charset = nullptr;
  bool check_utf8 = false;
  bool step_chars = false;  // multibyte characters may contain ASCII bytes
  character_iterator_t iter = nullptr;
  iconv_t validator = (iconv_t)(-1);

  ~lexer() {
    if (validator != (iconv_t)(-1)) iconv_close(validator);
    if (mapped != nullptr) {
      mapped_guard->start.store(nullptr, std::memory_order_release);
      munmap(mapped, mapped_size);
    }
  }

  source_position here() const { return source_position{file_name, line}; }

  void error_here(const char *fmt, const char *arg = nullptr) {
    source_position p = here();
    if (arg)
      po_gram_error_at_line(&p, fmt, arg);
    else
      po_gram_error_at_line(&p, "%s", fmt);
  }

  void set_charset(const char *canon) {
    charset = canon;
    check_utf8 = canon == po_charset_utf8;
    step_chars = po_is_charset_weird_cjk(canon);
    iter = po_charset_character_iterator(canon);
    if (validator != (iconv_t)(-1)) {
      iconv_close(validator);
      validator = (iconv_t)(-1);
    }
    if (!check_utf8) validator = iconv_open("UTF-8", canon);
  }

  // Whether RAW is valid text in the declared charset.
  bool valid_text(const char *raw, size_t n) {
    if (charset == nullptr) return true;
    // One walk for UTF-8: its ASCII runs are skipped as fast as all_ascii would.
    if (check_utf8) return utf8_valid(raw, n);
    if (all_ascii(raw, n)) return true;
    if (charset == po_charset_ascii) return false;
    if (validator == (iconv_t)(-1)) return true;
    iconv(validator, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(raw);
    size_t inleft = n;
    char buf[1024];
    while (inleft > 0) {
      char *o = buf;
      size_t oleft = sizeof buf;
      if (iconv(validator, &in, &inleft, &o, &oleft) == (size_t)(-1) && errno != E2BIG)
        return false;
    }
    return true;
  }

  // Looks ahead in the raw text of the header's strings for its charset.
  void prescan_header_charset() {
    size_t end = pos;
    while (end < len) {
      end = line_end(end);
      if (end >= len) break;
      end++;
      // The entry's strings end at a line that does not start a string.
      size_t p = end;
      while (p < len && (data[p] == ' ' || data[p] == '\t')) p++;
      if (p >= len || data[p] != '"') break;
    }
    // The strings' contents joined: a long header may be cut anywhere.
    std::string text;
    for (size_t p = pos; p < end;) {
      size_t e = line_end(p);
      size_t q1 = data.find('"', p), q2 = data.rfind('"', e);
      if (q1 < e && q2 != std::string::npos && q2 > q1) text.append(data, q1 + 1, q2 - q1 - 1);
      p = e + 1;
    }
    size_t at = text.find("charset=");
    if (at == std::string_view::npos) return;
    size_t b = at + 8, e = b;
    while (e < text.size() &&
           (isalnum((unsigned char)text[e]) || strchr("-_.:", text[e]) != nullptr))
      e++;
    std::string name = text.substr(b, e - b);
    const char *canon = po_charset_canonicalize(name.c_str());
    if (canon != nullptr && po_is_charset_weird_cjk(canon)) set_charset(canon);
  }

  void end_line() {
    in_obsolete = false;
    in_prev = false;
  }

  static bool special_comment(std::string_view text) {
    return !text.empty() && (text[0] == ',' || text[0] == '=' || text[0] == '!');
  }

  // The end of the comment line from FROM on, in one walk that also tells
  // whether it holds a NUL or a byte above ASCII (most lines hold neither,
  // and need no other look at their bytes).
  size_t comment_end(size_t from, bool *nul, bool *high) const {
    size_t p = from;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    unsigned hi_seen = 0;
    while (p + 16 <= len) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data.data() + p));
      unsigned nl = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline)));
      unsigned z = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
      unsigned hi = unsigned(_mm_movemask_epi8(v));
      if ((nl | z) != 0) {
        unsigned k = unsigned(__builtin_ctz(nl | z));
        hi_seen |= hi & ((1u << k) - 1);
        p += k;
        break;
      }
      hi_seen |= hi;
      p += 16;
    }
    if (hi_seen != 0) *high = true;
#endif
    for (; p < len; p++) {
      unsigned char b = data[p];
      if (b == '\n') return p;
      if (b == '\0') {
        *nul = true;
        size_t e = line_end(p);
        if (!*high && !all_ascii(data.data() + p, e - p)) *high = true;
        return e;
      }
      if (b >= 0x80) *high = true;
    }
    return len;
  }

  size_t line_end(size_t from) const {
    const void *nl = memchr(data.data() + from, '\n', len - from);
    return nl ? (const char *)nl - data.data() : len;
  }

  // Reads the next token into T, whose text buffer is reused for a
  // comment: one stands before nearly every keyword.
  void next(token &t);
  void read_string(token *t);
  void read_word(token *t);
};

void lexer::read_string(token *t) {
  t->kind = in_prev ? T_PREV_STRING : T_STRING;
  pos++;  // the opening quote
  size_t raw_start = pos;
  std::string &out = t->text;
  bool bad_text = false;
  bool high = false;  // a byte above ASCII was seen
  for (;;) {
    if (pos >= len) {
      error_here(_("end-of-file within string"));
      break;
    }
    // Plain bytes in bulk, a word at a time while no word holds a byte that
    // ends the run (or, with multibyte characters that may contain ASCII
    // bytes, one above ASCII).
    // The first byte that ends the run is found by its bit in the block's
    // mask: most strings end in the block where the scan stops.
    size_t run = pos;
    bool stopped = false;
#ifdef __SSE2__
    {
      const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                    newline = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
      while (run + 16 <= len) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data.data() + run));
        __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, newline), _mm_cmpeq_epi8(v, zero)));
        unsigned stop = unsigned(_mm_movemask_epi8(stops));
        unsigned hi = unsigned(_mm_movemask_epi8(v));
        if (step_chars) stop |= hi;
        if (stop != 0) {
          unsigned k = unsigned(__builtin_ctz(stop));
          if ((hi & ((1u << k) - 1)) != 0) high = true;
          run += k;
          stopped = true;
          break;
        }
        if (hi != 0) high = true;
        run += 16;
      }
    }
#endif
    while (!stopped && run + 8 <= len) {
      uint64_t w = load_word(data.data() + run);
      uint64_t stop = has_byte(w, '"') | has_byte(w, '\\') | has_byte(w, '\n') | has_byte(w, 0);
      uint64_t hi = w & highs;
      if (step_chars) stop |= hi;
      if (stop != 0) {
        // The lowest flag is exact (a false one can only follow a true one).
        unsigned k = unsigned(__builtin_ctzll(stop)) / 8;
        if ((hi & ((uint64_t(1) << (8 * k)) - 1)) != 0) high = true;
        run += k;
        stopped = true;
        break;
      }
      if (hi != 0) high = true;
      run += 8;
    }
    while (!stopped && run < len) {
      unsigned char b = data[run];
      if (b == '"' || b == '\\' || b == '\n' || b == '\0') break;
      if (b >= 0x80) {
        if (step_chars) break;
        high = true;
      }
      run++;
    }
    if (run > pos) {
      // Room for the NUL that ends a translation, so that adding it does
      // not copy the string again.
      if (out.empty()) out.reserve(run - pos + 1);
      out.append(data, pos, run - pos);
      pos = run;
      continue;
    }
    unsigned char c = data[pos];
    if (c == '\n') {
      error_here(_("end-of-line within string"));
      break;
    }
    if (c == '"') {
      pos++;
      break;
    }
    if (c == '\0') {
      error_here(_("invalid NUL byte"));
      pos++;
      continue;
    }
    if (c == '\\') {
      pos++;
      if (pos >= len) {
        error_here(_("end-of-file within string"));
        break;
      }
      unsigned char e = data[pos];
      switch (e) {
        case 'n':
          out += '\n';
          pos++;
          continue;
        case 't':
          out += '\t';
          pos++;
          continue;
        case 'r':
          out += '\r';
          pos++;
          continue;
        case 'a':
          out += '\a';
          pos++;
          continue;
        case 'b':
          out += '\b';
          pos++;
          continue;
        case 'f':
          out += '\f';
          pos++;
          continue;
        case 'v':
          out += '\v';
          pos++;
          continue;
        case '\\':
        case '"':
        case '\'':
        case '?':
          out += (char)e;
          pos++;
          continue;
        case 'x': {
          pos++;
          unsigned int v = 0;
          int digits = 0;
          while (pos < len && isxdigit((unsigned char)data[pos])) {
            char h = data[pos];
            // Longer runs are reduced to their last two digits, as C does
            // with a byte-sized escape.
            v = ((v << 4) | (unsigned)(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10)) & 0xff;
            digits++;
            pos++;
          }
          if (digits == 0) {
            error_here(_("invalid control sequence"));
            continue;
          }
          if (v == 0) {
            error_here(_("invalid NUL byte"));
            continue;
          }
          out += (char)v;
          continue;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned int v = 0;
            for (int i = 0; i < 3 && pos < len && data[pos] >= '0' && data[pos] <= '7'; i++)
              v = v * 8 + (data[pos++] - '0');
            if (v > 0xff || v == 0) {
              error_here(v == 0 ? _("invalid NUL byte") : _("invalid control sequence"));
              continue;
            }
            out += (char)v;
            continue;
          }
          if (e == '\n') {
            error_here(_("end-of-line within string"));
            goto done;
          }
          error_here(_("invalid control sequence"));
          pos++;
          continue;
      }
    }
    if (c >= 0x80 && step_chars) {
      high = true;
      size_t n = iter(data.data() + pos);
      if (n == 0) n = 1;
      if (n > len - pos) n = len - pos;
      out.append(data, pos, n);
      pos += n;
      continue;
    }
    out += (char)c;
    pos++;
  }
done : {
  size_t raw_end = pos;
  if (raw_end > raw_start && data[raw_end - 1] == '"') raw_end--;
  if (high && !valid_text(data.data() + raw_start, raw_end - raw_start)) bad_text = true;
}
  if (bad_text) error_here(_("invalid multibyte sequence"));
}

void lexer::read_word(token *t) {
  size_t start = pos;
  // ASCII by a table (a keyword costs a lookup per byte); other bytes are
  // letters or not as the locale says.
  static constexpr auto ascii_word = [] {
    std::array<bool, 128> t{};
    for (int c = 0; c < 128; c++)
      t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return t;
  }();
  auto word_byte = [](unsigned char c) { return c < 0x80 ? ascii_word[c] : isalnum(c) != 0; };
  // The two keywords of nearly every entry are told at once; any other
  // word is walked.
  const char *p = data.data() + pos;
  if (pos + 7 <= len && memcmp(p, "msgid", 5) == 0 && !word_byte((unsigned char)p[5]))
    pos += 5;
  else if (pos + 7 <= len && memcmp(p, "msgstr", 6) == 0 && !word_byte((unsigned char)p[6]))
    pos += 6;
  else
    while (pos < len && word_byte((unsigned char)data[pos])) pos++;
  std::string_view word(data.data() + start, pos - start);
  if (word == "domain" && !in_prev)
    t->kind = T_DOMAIN;
  else if (word == "msgctxt")
    t->kind = in_prev ? T_PREV_MSGCTXT : T_MSGCTXT;
  else if (word == "msgid")
    t->kind = in_prev ? T_PREV_MSGID : T_MSGID;
  else if (word == "msgid_plural")
    t->kind = in_prev ? T_PREV_MSGID_PLURAL : T_MSGID_PLURAL;
  else if (word == "msgstr" && !in_prev) {
    t->kind = T_MSGSTR;
    size_t p = pos;
    while (p < len && (data[p] == ' ' || data[p] == '\t')) p++;
    if (p < len && data[p] == '[') {
      p++;
      while (p < len && (data[p] == ' ' || data[p] == '\t')) p++;
      size_t digits_start = p;
      unsigned long v = 0;
      bool overflow = false;
      while (p < len && data[p] >= '0' && data[p] <= '9') {
        if (v > 100000) overflow = true;
        v = v * 10 + (data[p] - '0');
        p++;
      }
      bool has_digits = p > digits_start;
      while (p < len && (data[p] == ' ' || data[p] == '\t')) p++;
      if (!has_digits || overflow || p >= len || data[p] != ']') {
        pos = p;
        error_here(_("invalid plural form index"));
        t->kind = T_JUNK;
        return;
      }
      pos = p + 1;
      t->kind = T_MSGSTR_IDX;
      t->index = v;
    }
  } else {
    error_here(_("keyword \"%s\" unknown"), std::string(word).c_str());
    t->kind = T_JUNK;
  }
}

void lexer::next(token &t) {
  t.kind = T_EOF;
  t.text.clear();
  t.index = 0;
  t.dropped = false;
  t.raw = std::string_view();
  for (;;) {
    t.line = line;
    t.obsolete = in_obsolete;
    if (pos >= len) {
      t.kind = T_EOF;
      return;
    }
    unsigned char c = data[pos];
    if (c == '\n') {
      line++;
      pos++;
      end_line();
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      pos++;
      continue;
    }
    if (c == '#') {
      unsigned char n = pos + 1 < len ? data[pos + 1] : 0;
      if (n == '~' && !in_obsolete) {
        if (!pass_obsolete) {
          pos = line_end(pos);
          continue;
        }
        in_obsolete = true;
        pos += 2;
        if (pos < len && data[pos] == '|') {
          in_prev = true;
          pos++;
        }
        continue;
      }
      if (n == '|' && !in_prev) {
        in_prev = true;
        pos += 2;
        continue;
      }
      bool nul = false, high = false;
      size_t e = comment_end(pos + 1, &nul, &high);
      size_t te = e;
      while (te > pos + 1 && data[te - 1] == '\r') te--;
      t.kind = T_COMMENT;
      if (nul) {
        t.text.assign(data, pos + 1, te - pos - 1);
        error_here(_("invalid NUL byte"));
        t.text.erase(std::remove(t.text.begin(), t.text.end(), '\0'), t.text.end());
        if (!valid_text(t.text.data(), t.text.size())) error_here(_("invalid multibyte sequence"));
        t.dropped = only_special_comments && !special_comment(t.text);
      } else {
        t.raw = std::string_view(data.data() + pos + 1, te - pos - 1);
        // ASCII is valid text in every charset a catalog may declare.
        if (high && !valid_text(t.raw.data(), t.raw.size()))
          error_here(_("invalid multibyte sequence"));
        t.dropped = only_special_comments && !special_comment(t.raw);
        if (!t.dropped) t.text.assign(t.raw);
      }
      pos = e;
      return;
    }
    if (c == '"') {
      // A string goes into the message: a buffer of its own, sized for it.
      // A reader that takes the strings by reference has them copied, and
      // the buffers go round.
      if (t.text.capacity() > 15 && !reuse_buffers) std::string().swap(t.text);
      read_string(&t);
      return;
    }
    // ASCII letters are letters in every locale: only other bytes ask it.
    if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || (c >= 0x80 && isalpha(c))) {
      read_word(&t);
      return;
    }
    // Anything else is out of place.
    if (c == '\0')
      error_here(_("invalid NUL byte"));
    else
      error_here(_("syntax error"));
    size_t n = c >= 0x80 && iter ? iter(data.data() + pos) : 1;
    if (n == 0 || n > len - pos) n = 1;
    pos += n;
    // One diagnostic per run of stray bytes on a line.
    while (pos < len) {
      unsigned char d = data[pos];
      if (d == '\n' || d == '"' || d == '#' || isalpha(d) || d == ' ' || d == '\t') break;
      pos++;
    }
    t.kind = T_JUNK;
    return;
  }
}

struct parser {
  lexer lex;
  catalog_reader *reader;
  token cur;
  token spare;  // the comment being handed on while cur holds the next token
  // The msgstr's position, handed to the reader by reference: its file
  // name is copied once, not per entry.  So is the msgid's, for a reader
  // that takes the strings by reference.
  source_position msgstr_pos;
  source_position msgid_pos;
  // The strings of the message being read.
  std::string prev_ctxt, prev_id, prev_plural, ctxt, plural, id, str, part;

  size_t last_line = 1;  // of the last token consumed

  void advance() {
    last_line = cur.line;
    lex.next(cur);
  }
  bool aborted() const {
    return po_parse_aborted || (catalog_read_ahead_cancel != nullptr &&
                                catalog_read_ahead_cancel->load(std::memory_order_relaxed));
  }

  static bool starts_item(tok_kind k) {
    return k == T_EOF || k == T_COMMENT || k == T_DOMAIN || k == T_MSGCTXT || k == T_MSGID ||
           k == T_PREV_MSGCTXT || k == T_PREV_MSGID || k == T_PREV_MSGID_PLURAL;
  }

  void skip_to_item() {
    while (!starts_item(cur.kind) && !aborted()) advance();
  }

  void error_at(size_t line, const char *fmt, const char *arg = nullptr) {
    source_position p{lex.file_name, line};
    if (arg)
      po_gram_error_at_line(&p, fmt, arg);
    else
      po_gram_error_at_line(&p, "%s", fmt);
  }

  void drop_pending() {
    if (auto *d = dynamic_cast<default_catalog_reader *>(reader)) d->reset_pending();
  }

  // The strings after a keyword, concatenated; false when there is none.
  bool strings(tok_kind want, size_t keyword_line, const char *keyword, bool obsolete,
               bool *inconsistent, std::string *out) {
    if (cur.kind != want) {
      error_at(keyword_line, _("missing string after keyword \"%s\""), keyword);
      return false;
    }
    while (cur.kind == want) {
      if (cur.obsolete != obsolete) *inconsistent = true;
      if (out->empty()) {
        if (lex.reuse_buffers)
          out->swap(cur.text);  // OUT's buffer goes to the lexer
        else
          *out = std::move(cur.text);
      } else
        *out += cur.text;
      advance();
    }
    return true;
  }

  // Whether references are kept at all: parsing them costs more than the
  // rest of the comment.
  int filepos_wanted = -1;
  bool wants_filepos() {
    if (filepos_wanted < 0) {
      auto *d = dynamic_cast<default_catalog_reader *>(reader);
      filepos_wanted = d == nullptr || d->handle_filepos_comments;
    }
    return filepos_wanted != 0;
  }

  void comment(const token &t) {
    // Field by field: the name's buffer is reused, not allocated per line.
    gram_pos.file_name = lex.file_name;
    gram_pos.line_number = t.line;
    if (t.dropped) return;
    const char *s = t.text.c_str();
    switch (s[0]) {
      case '.':
        s++;
        if (*s == ' ') s++;
        reader->comment_dot(s);
        break;
      case ':':
        if (wants_filepos()) filepos(s + 1);
        break;
      case ',':
      case '=':
      case '!':
        reader->comment_special(s + 1);
        break;
      default:
        if (*s == ' ') s++;
        // "File: NAME, line: N", the strict style's reference, stays the
        // comment it reads as: a translator's own note may look the same.
        reader->comment(s);
        break;
    }
  }

  // "#:" references: FILE:LINE or FILE, separated by white space; a name
  // with spaces is enclosed in U+2068 ... U+2069.
  std::string name_buffer;
  void filepos(const char *s) {
    static const char open[] = "\xe2\x81\xa8", close[] = "\xe2\x81\xa9";
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (*s) {
      while (is_blank(*s)) s++;
      if (!*s) break;
      if (strncmp(s, open, 3) == 0 && (lex.charset == nullptr || lex.charset == po_charset_utf8)) {
        const char *e = strstr(s + 3, close);
        if (e != nullptr) {
          std::string_view name(s + 3, e - (s + 3));
          s = e + 3;
          const char *rest = s;
          while (*s && !is_blank(*s)) s++;
          std::string_view after(rest, s - rest);
          size_t line = NO_LINE;
          if (after.size() > 1 && after[0] == ':') parse_line(after.substr(1), &line);
          reader->comment_filepos(name_buffer.assign(name).c_str(), line);
          continue;
        }
      }
      const char *start = s;
      while (*s && !is_blank(*s)) s++;
      std::string_view tok(start, s - start);
      // FILE:LINE, or FILE alone when no line number follows the last colon.
      size_t colon = tok.rfind(':');
      size_t line = NO_LINE;
      if (colon != std::string_view::npos && colon > 0 && parse_line(tok.substr(colon + 1), &line))
        tok = tok.substr(0, colon);
      reader->comment_filepos(name_buffer.assign(tok).c_str(), line);
    }
  }

  static bool parse_line(std::string_view digits, size_t *line) {
    if (digits.empty() || digits.size() > 18) return false;
    size_t v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    *line = v;
    return true;
  }

  void domain() {
    size_t line = cur.line;
    advance();
    if (cur.kind != T_STRING) {
      error_at(line, _("missing string after keyword \"%s\""), "domain");
      skip_to_item();
      return;
    }
    std::string name = cur.text;
    advance();
    gram_pos = source_position{lex.file_name, line};
    reader->directive_domain(std::move(name));
  }

  void header_charset_from(const std::string &msgstr, size_t line) {
    std::string cs = header_charset(std::string(msgstr.c_str()));
    if (cs.empty()) return;
    const char *canon = po_charset_canonicalize(cs.c_str());
    if (canon == nullptr) {
      if (strcasecmp(cs.c_str(), "CHARSET") != 0)
        error_at(line, _("unknown charset \"%s\""), cs.c_str());
      return;
    }
    lex.set_charset(canon);
    // The header itself was read before its charset was known, and so was
    // the comment after it, read ahead.
    if (!lex.valid_text(msgstr.data(), msgstr.size()))
      error_at(line, _("invalid multibyte sequence"));
    if (cur.kind == T_COMMENT &&
        !lex.valid_text(cur.comment_text().data(), cur.comment_text().size()))
      error_at(cur.line, _("invalid multibyte sequence"));
  }

  void message();
  void run();
};

void parser::message() {
  bool obsolete = cur.obsolete;
  bool inconsistent = false;
  bool bad = false;
  // The strings go into buffers that are reused from one message to the
  // next when the reader takes them by reference.
  bool has_prev_ctxt = false, has_prev_id = false, has_prev_plural = false, has_ctxt = false,
       has_plural = false;
  prev_ctxt.clear();
  prev_id.clear();
  prev_plural.clear();
  ctxt.clear();
  plural.clear();
  id.clear();
  str.clear();
  // Other comments may stand among the previous strings: all of them come
  // before the keywords.
  bool had_prev = false;
  while (cur.kind == T_PREV_MSGCTXT || cur.kind == T_PREV_MSGID ||
         cur.kind == T_PREV_MSGID_PLURAL || (had_prev && cur.kind == T_COMMENT)) {
    if (cur.kind == T_COMMENT) {
      std::swap(cur, spare);
      advance();
      comment(spare);
      continue;
    }
    had_prev = true;
    tok_kind k = cur.kind;
    size_t line = cur.line;
    if (cur.obsolete != obsolete) inconsistent = true;
    advance();
    part.clear();
    if (!strings(T_PREV_STRING, line, keyword_name(k), obsolete, &inconsistent, &part)) {
      drop_pending();
      skip_to_item();
      return;
    }
    std::string &slot = k == T_PREV_MSGCTXT ? prev_ctxt : k == T_PREV_MSGID ? prev_id : prev_plural;
    bool &has = k == T_PREV_MSGCTXT ? has_prev_ctxt
                : k == T_PREV_MSGID ? has_prev_id
                                    : has_prev_plural;
    if (has) {
      error_at(line, _("syntax error"));
      bad = true;
    }
    has = true;
    slot.swap(part);
  }
  if (cur.kind == T_MSGCTXT) {
    size_t line = cur.line;
    if (cur.obsolete != obsolete) inconsistent = true;
    advance();
    if (!strings(T_STRING, line, "msgctxt", obsolete, &inconsistent, &ctxt)) {
      drop_pending();
      skip_to_item();
      return;
    }
    has_ctxt = true;
  }
  if (cur.kind != T_MSGID) {
    error_at(cur.kind == T_EOF ? last_line : cur.line, _("missing 'msgid' section"));
    drop_pending();
    if (cur.kind == T_MSGCTXT) advance();
    skip_to_item();
    return;
  }
  size_t msgid_line = cur.line;
  if (cur.obsolete != obsolete) inconsistent = true;
  advance();
  if (!strings(T_STRING, msgid_line, "msgid", obsolete, &inconsistent, &id)) {
    drop_pending();
    skip_to_item();
    return;
  }
  if (reader->strings_by_reference)
    reader->message_key_read(has_ctxt ? &ctxt : nullptr, id, obsolete);
  size_t msgstr_line = msgid_line;
  if (cur.kind == T_MSGID_PLURAL) {
    size_t line = cur.line;
    if (cur.obsolete != obsolete) inconsistent = true;
    advance();
    if (!strings(T_STRING, line, "msgid_plural", obsolete, &inconsistent, &plural)) {
      drop_pending();
      skip_to_item();
      return;
    }
    has_plural = true;
    unsigned long expected = 0;
    while (cur.kind == T_MSGSTR_IDX) {
      size_t line2 = cur.line;
      if (expected == 0) msgstr_line = line2;
      if (cur.obsolete != obsolete) inconsistent = true;
      if (cur.index != expected) {
        error_at(line2, expected == 0 ? _("first plural form has nonzero index")
                                      : _("plural form has wrong index"));
        bad = true;
      }
      advance();
      part.clear();
      if (!strings(T_STRING, line2, "msgstr", obsolete, &inconsistent, &part)) {
        drop_pending();
        skip_to_item();
        return;
      }
      str += part;
      str += '\0';
      expected++;
    }
    if (expected == 0) {
      error_at(cur.kind == T_MSGSTR ? cur.line : msgid_line, _("missing 'msgstr[]' section"));
      drop_pending();
      if (cur.kind == T_MSGSTR) advance();
      skip_to_item();
      return;
    }
  } else if (cur.kind == T_MSGSTR) {
    // A header in a charset whose characters may hold '\\' or '"' must be
    // read in that charset already.
    if (!has_ctxt && id.empty() && !obsolete) lex.prescan_header_charset();
    msgstr_line = cur.line;
    if (cur.obsolete != obsolete) inconsistent = true;
    advance();
    if (!strings(T_STRING, msgstr_line, "msgstr", obsolete, &inconsistent, &str)) {
      drop_pending();
      skip_to_item();
      return;
    }
    str += '\0';
    if (cur.kind == T_MSGSTR_IDX) {
      error_at(cur.line, _("missing 'msgid_plural' section"));
      drop_pending();
      skip_to_item();
      return;
    }
  } else {
    error_at(cur.kind == T_MSGSTR_IDX ? cur.line : msgid_line,
             cur.kind == T_MSGSTR_IDX ? _("missing 'msgid_plural' section")
                                      : _("missing 'msgstr' section"));
    drop_pending();
    skip_to_item();
    return;
  }
  if (inconsistent) {
    error_at(msgid_line, _("inconsistent use of #~"));
    bad = true;
  }
  if (bad || aborted()) {
    drop_pending();
    return;
  }
  if (!has_ctxt && id.empty() && !obsolete) header_charset_from(str, msgstr_line);
  msgstr_pos.line_number = msgstr_line;
  gram_pos.file_name = lex.file_name;
  gram_pos.line_number = msgid_line;
  if (reader->strings_by_reference) {
    msgid_pos.line_number = msgid_line;
    reader->directive_message_ref(
        has_ctxt ? &ctxt : nullptr, id, msgid_pos, has_plural ? &plural : nullptr, str, msgstr_pos,
        has_prev_ctxt ? &prev_ctxt : nullptr, has_prev_id ? &prev_id : nullptr,
        has_prev_plural ? &prev_plural : nullptr, false, obsolete);
    return;
  }
  auto take = [](bool has, std::string &s) {
    return has ? std::optional<std::string>(std::move(s)) : std::nullopt;
  };
  source_position pos{lex.file_name, msgid_line};
  reader->directive_message(take(has_ctxt, ctxt), std::move(id), std::move(pos),
                            take(has_plural, plural), std::move(str), msgstr_pos,
                            take(has_prev_ctxt, prev_ctxt), take(has_prev_id, prev_id),
                            take(has_prev_plural, prev_plural), false, obsolete);
}

void parser::run() {
  advance();
  while (!aborted()) {
    switch (cur.kind) {
      case T_EOF:
        return;
      case T_COMMENT: {
        std::swap(cur, spare);
        advance();
        comment(spare);
        break;
      }
      case T_DOMAIN:
        domain();
        break;
      case T_MSGCTXT:
      case T_MSGID:
      case T_PREV_MSGCTXT:
      case T_PREV_MSGID:
      case T_PREV_MSGID_PLURAL:
        message();
        break;
      case T_JUNK:
        advance();
        skip_to_item();
        break;
      default:
        error_at(cur.line, _("syntax error"));
        advance();
        skip_to_item();
        break;
    }
  }
}

// The wide encoding a file is in when it starts with a byte-order mark of
// UTF-16 or UTF-32, or when its first characters are ASCII letters padded
// with NULs; null otherwise.  Such a file would give one "invalid NUL byte"
// per character.
static const char *wide_encoding(std::string_view d) {
  auto b = [&](size_t i) { return i < d.size() ? (unsigned char)d[i] : 0x100u; };
  if (b(0) == 0xff && b(1) == 0xfe && b(2) == 0 && b(3) == 0) return "UTF-32LE";
  if (b(0) == 0 && b(1) == 0 && b(2) == 0xfe && b(3) == 0xff) return "UTF-32BE";
  if (b(0) == 0xff && b(1) == 0xfe) return "UTF-16LE";
  if (b(0) == 0xfe && b(1) == 0xff) return "UTF-16BE";
  auto ascii = [&](size_t i) { return b(i) >= 0x20 && b(i) < 0x7f; };
  if (d.size() < 8) return nullptr;
  if (ascii(0) && b(1) == 0 && b(2) == 0 && b(3) == 0 && ascii(4) && b(5) == 0 && b(6) == 0 &&
      b(7) == 0)
    return "UTF-32LE";
  if (b(0) == 0 && b(1) == 0 && b(2) == 0 && ascii(3) && b(4) == 0 && b(5) == 0 && b(6) == 0 &&
      ascii(7))
    return "UTF-32BE";
  if (ascii(0) && b(1) == 0 && ascii(2) && b(3) == 0 && ascii(4) && b(5) == 0) return "UTF-16LE";
  if (b(0) == 0 && ascii(1) && b(2) == 0 && ascii(3) && b(4) == 0 && ascii(5)) return "UTF-16BE";
  return nullptr;
}

// Whether the input starts with the magic number of a compiled MO file, in
// either byte order.
static bool looks_compiled(std::string_view d) {
  return d.compare(0, 4, "\xde\x12\x04\x95", 4) == 0 || d.compare(0, 4, "\x95\x04\x12\xde", 4) == 0;
}

// Maps a named regular file instead of reading it: reading a large catalog
// cost more in copying and fresh pages than parsing it.  The lexer's NUL
// padding is then the zeros the kernel puts after the end of the file in
// its last page, so a file that ends too close to a page's end is read.
// Standard input may have been read from already and is read too.
static bool map_input(lexer *lex, FILE *fp) {
  if (fp == stdin) return false;
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
  size_t size = (size_t)st.st_size;
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  if (size % page == 0 || size % page > page - 16) return false;
  if (lseek(fileno(fp), 0, SEEK_CUR) != 0) return false;
  void *m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(fp), 0);
  if (m == MAP_FAILED) return false;
  // The whole last page can fault, the padding after the end included.
  size_t mapped_pages = (size + page - 1) / page * page;
  lex->mapped_guard = guard_mapping(static_cast<const char *>(m), mapped_pages, lex->file_name);
  if (lex->mapped_guard == nullptr) {
    munmap(m, size);
    return false;
  }
  lex->mapped = m;
  lex->mapped_size = size;
  lex->len = size;
  lex->data = std::string_view(static_cast<const char *>(m), size + 8);
  return true;
}

void po_parse(catalog_reader *reader, FILE *fp, const char *real_filename,
              const char *logical_filename) {
  parser p;
  p.reader = reader;
  p.lex.file_name = real_filename;
  p.msgstr_pos.file_name = real_filename;
  p.msgid_pos.file_name = real_filename;
  p.lex.reuse_buffers = reader->strings_by_reference;
  p.lex.only_special_comments = reader->only_special_comments;
  p.lex.pass_obsolete = po_lex_pass_obsolete_entries_value;
  if (!map_input(&p.lex, fp)) {
    struct stat st;
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      p.lex.buffer.reserve((size_t)st.st_size + 16);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) p.lex.buffer.append(buf, n);
    if (ferror(fp)) {
      int saved_errno = errno;
      catalog_read_ahead_before_fatal();
      error(EXIT_FAILURE, saved_errno, _("error while reading \"%s\""), real_filename);
    }
    p.lex.len = p.lex.buffer.size();
    // Padding, so that a character iterator may look a few bytes ahead.
    p.lex.buffer.append(8, '\0');
    p.lex.data = p.lex.buffer;
  }
  // A file of the wrong kind gets one diagnostic that says what it is,
  // instead of a run of errors about its bytes.
  std::string_view input(p.lex.data.data(), p.lex.len);  // without the padding
  if (looks_compiled(input)) {
    po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, real_filename, (size_t)(-1), (size_t)(-1), false,
              _("this looks like a compiled MO file, not a textual catalog"));
    po_parse_aborted = true;
    return;
  }
  if (const char *wide = wide_encoding(input)) {
    std::string text =
        xstringprintf(_("this file is in %s; convert it to an ASCII-compatible encoding such as "
                        "UTF-8 first"),
                      wide);
    po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, real_filename, (size_t)(-1), (size_t)(-1), false,
              text.c_str());
    po_parse_aborted = true;
    return;
  }
  // Editors on some systems start UTF-8 files with a byte-order mark.
  if (p.lex.data.compare(0, 3, "\xef\xbb\xbf") == 0) p.lex.pos = 3;
  gram_pos = source_position{real_filename, 1};
  p.run();
}

}  // namespace

const catalog_input_format input_format_po_obj = {po_parse, false};
