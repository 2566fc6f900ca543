/*
 * Maps charset names to canonical pointers, tells how many bytes a character takes in a given
 * charset, and converts whole catalogs between charsets with iconv. Canonicalization comes first:
 * later code compares the pointers it returns, so a name that has not been through it can look
 * like a different charset. Conversion takes the source charset from the caller or from the header
 * entries, then rewrites each message's strings in place; the same routine in a dry run only tells
 * whether that would succeed. Names missing from the built-in table are remembered in a set shared
 * under a mutex.
 */
#include "libtralatosrc/po-charset.h"

#include <cerrno>
#include <cstring>
#include <error.h>
#include <iconv.h>
#include <langinfo.h>
#include <mutex>
#include <set>
#include <string>

#include "lib/error-progname.h"
#include "lib/progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/read-catalog.h"

// The names of the charsets that catalogs commonly declare, canonical name
// first in each row.
static const char *const charset_table[][6] = {
    {"ASCII", "US-ASCII", "ANSI_X3.4-1968", "646", nullptr},
    {"ISO-8859-1", "ISO_8859-1", "LATIN1", "ISO8859-1", "L1", nullptr},
    {"ISO-8859-2", "ISO_8859-2", "LATIN2", "ISO8859-2", "L2", nullptr},
    {"ISO-8859-3", "ISO_8859-3", "LATIN3", "ISO8859-3", nullptr},
    {"ISO-8859-4", "ISO_8859-4", "LATIN4", "ISO8859-4", nullptr},
    {"ISO-8859-5", "ISO_8859-5", "CYRILLIC", "ISO8859-5", nullptr},
    {"ISO-8859-6", "ISO_8859-6", "ARABIC", "ISO8859-6", nullptr},
    {"ISO-8859-7", "ISO_8859-7", "GREEK", "ISO8859-7", nullptr},
    {"ISO-8859-8", "ISO_8859-8", "HEBREW", "ISO8859-8", nullptr},
    {"ISO-8859-9", "ISO_8859-9", "LATIN5", "ISO8859-9", nullptr},
    {"ISO-8859-10", "ISO_8859-10", "LATIN6", "ISO8859-10", nullptr},
    {"ISO-8859-13", "ISO_8859-13", "LATIN7", "ISO8859-13", nullptr},
    {"ISO-8859-14", "ISO_8859-14", "LATIN8", "ISO8859-14", nullptr},
    {"ISO-8859-15", "ISO_8859-15", "LATIN-9", "LATIN9", "ISO8859-15", nullptr},
    {"KOI8-R", nullptr},
    {"KOI8-U", nullptr},
    {"KOI8-T", nullptr},
    {"CP850", "IBM850", "850", nullptr},
    {"CP866", "IBM866", "866", nullptr},
    {"CP874", "WINDOWS-874", nullptr},
    {"CP932", "WINDOWS-31J", nullptr},
    {"CP949", "UHC", nullptr},
    {"CP950", nullptr},
    {"CP1250", "WINDOWS-1250", "MS-EE", nullptr},
    {"CP1251", "WINDOWS-1251", "MS-CYRL", nullptr},
    {"CP1252", "WINDOWS-1252", "MS-ANSI", nullptr},
    {"CP1253", "WINDOWS-1253", "MS-GREEK", nullptr},
    {"CP1254", "WINDOWS-1254", "MS-TURK", nullptr},
    {"CP1255", "WINDOWS-1255", "MS-HEBR", nullptr},
    {"CP1256", "WINDOWS-1256", "MS-ARAB", nullptr},
    {"CP1257", "WINDOWS-1257", "WINBALTRIM", nullptr},
    {"CP1258", "WINDOWS-1258", nullptr},
    {"GB2312", "EUC-CN", "EUCCN", nullptr},
    {"EUC-JP", "EUCJP", nullptr},
    {"EUC-KR", "EUCKR", nullptr},
    {"EUC-TW", "EUCTW", nullptr},
    {"BIG5", "BIG-5", "BIG-FIVE", "CN-BIG5", nullptr},
    {"BIG5-HKSCS", "BIG5HKSCS", nullptr},
    {"GBK", "CP936", nullptr},
    {"GB18030", nullptr},
    {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "MS_KANJI", nullptr},
    {"JOHAB", nullptr},
    {"TIS-620", "TIS620", nullptr},
    {"VISCII", nullptr},
    {"GEORGIAN-PS", nullptr},
    {"UTF-8", "UTF8", nullptr},
};
constexpr size_t charset_table_size = sizeof charset_table / sizeof charset_table[0];

// These two depend on row order: ASCII must stay the first row of the table and UTF-8 the last, so
// new rows go between them. They are the same pointers that canonicalization returns, which makes
// comparison with == valid.
const char *po_charset_ascii = charset_table[0][0];
const char *po_charset_utf8 = charset_table[charset_table_size - 1][0];

// Names that only the system converter knows, kept for the whole run so that
// they compare by pointer like the table's.
static std::set<std::string> &extra_charsets() {
  // A set keeps its elements in place when others are inserted, so a c_str() handed out earlier
  // stays valid as the set grows.
  static std::set<std::string> names;
  return names;
}
// Held from lookup to insertion in po_charset_canonicalize. Names found in the table never take
// it.
static std::mutex extra_charsets_lock;

// A catalog is ASCII text around its strings, so a charset that gives the
// printable ASCII bytes other meanings (EBCDIC, say) cannot be its charset.
static bool keeps_ascii(iconv_t cd) {
  // Converts tab, newline and the 95 characters from space to tilde, and demands the very same
  // bytes back. CD must convert to an ASCII-compatible charset such as UTF-8 for the comparison to
  // mean anything.
  std::string ascii = "\t\n";
  for (char c = ' '; c <= '~'; c++) ascii += c;
  char out[256];
  char *in = ascii.data(), *o = out;
  size_t inleft = ascii.size(), outleft = sizeof out;
  if (iconv(cd, &in, &inleft, &o, &outleft) == (size_t)(-1) || inleft != 0) return false;
  return std::string(out, o - out) == ascii;
}

// Ignores case and returns one pointer per charset, so "latin1" and "ISO8859-1" both give the
// table's "ISO-8859-1". Null, empty and unusable names give null, as does the placeholder.
const char *po_charset_canonicalize(const char *charset) {
  if (charset == nullptr || *charset == '\0') return nullptr;
  for (size_t i = 0; i < charset_table_size; i++)
    for (size_t j = 0; charset_table[i][j] != nullptr; j++)
      if (strcasecmp(charset, charset_table[i][j]) == 0) return charset_table[i][0];
  // Not a common name; accept it when the converter knows it both ways.
  std::string upper(charset);
  // Upper-cased by hand so that the result doesn't depend on the locale, and so that spellings
  // differing only in case share one entry in the set.
  for (char &c : upper)
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  if (upper == "CHARSET") return nullptr;  // the template placeholder
  std::lock_guard<std::mutex> guard(extra_charsets_lock);
  auto it = extra_charsets().find(upper);
  if (it != extra_charsets().end()) return it->c_str();
  // This direction is needed to read a catalog and also serves the ASCII test; the opposite one,
  // opened below, is needed to write it. A name is stored only after both have opened, so a hit in
  // the set needs no new check.
  iconv_t cd1 = iconv_open("UTF-8", charset);
  if (cd1 == (iconv_t)(-1)) return nullptr;
  // The wide encodings are converted whole before reading.
  bool usable = po_is_charset_weird(upper.c_str()) || keeps_ascii(cd1);
  iconv_close(cd1);
  if (!usable) return nullptr;
  iconv_t cd2 = iconv_open(charset, "UTF-8");
  if (cd2 == (iconv_t)(-1)) return nullptr;
  iconv_close(cd2);
  // The pointer comes from the stored element, not from the local string, which dies on return.
  return extra_charsets().insert(upper).first->c_str();
}

// Compares text rather than pointers, but with case significant, so CANON must be spelled as in
// the table. Null matches nothing.
static bool is_one_of(const char *canon, std::initializer_list<const char *> names) {
  if (canon == nullptr) return false;
  for (const char *n : names)
    if (strcmp(canon, n) == 0) return true;
  return false;
}

bool po_is_charset_weird(const char *canon_charset) {
  // Charsets that are not supersets of ASCII in the bytes 0x00..0x7F.
  if (canon_charset == nullptr) return false;
  // The prefix tests also catch variants with a byte order, such as UTF-16LE or UCS-4BE. UTF-7 has
  // to match in full.
  return strncasecmp(canon_charset, "UTF-16", 6) == 0 ||
         strncasecmp(canon_charset, "UTF-32", 6) == 0 ||
         strncasecmp(canon_charset, "UCS-2", 5) == 0 ||
         strncasecmp(canon_charset, "UCS-4", 5) == 0 || strcasecmp(canon_charset, "UTF-7") == 0;
}

// In these charsets the second byte of a character can fall in the ASCII range, so a search for a
// quote or backslash byte by byte could stop inside a character. The EUC charsets are left out
// because their trail bytes are all above 0x7F.
bool po_is_charset_weird_cjk(const char *canon_charset) {
  return is_one_of(canon_charset, {"BIG5", "BIG5-HKSCS", "GBK", "GB18030", "SHIFT_JIS", "JOHAB",
                                   "CP932", "CP949", "CP950"});
}

// For single-byte charsets, and the fallback for any charset without an iterator of its own.
static size_t char_iterator(const char *s) { return 1; }

// Returns the length promised by the lead byte, cut short at the first byte that isn't a
// continuation. For E2 82 followed by a quote it returns 2, so the quote is still seen as syntax.
// The terminating NUL isn't a continuation byte either, so a truncated character never leads past
// the end.
static size_t utf8_character_iterator(const char *s) {
  unsigned char c = *s;
  if (c < 0x80) return 1;
  size_t n = c >= 0xf0 && c < 0xf8 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 1;
  for (size_t i = 1; i < n; i++)
    if (((unsigned char)s[i] & 0xc0) != 0x80) return i;
  return n;
}

// A pair counts only when both bytes lie in A1..FE. A lead byte before the terminator or an ASCII
// character therefore counts as 1 and doesn't swallow what follows.
static size_t euc_character_iterator(const char *s) {
  unsigned char c = *s;
  if (c >= 0xa1 && c < 0xff) {
    unsigned char c2 = s[1];
    if (c2 >= 0xa1 && c2 < 0xff) return 2;
  }
  return 1;
}

// Adds two prefixes to plain EUC: 8E introduces a two-byte half-width katakana and 8F a three-byte
// character. s[2] is read only once s[1] is known not to be the terminator.
static size_t euc_jp_character_iterator(const char *s) {
  unsigned char c = *s;
  if (c == 0x8e) return (unsigned char)s[1] >= 0xa1 && (unsigned char)s[1] <= 0xdf ? 2 : 1;
  if (c == 0x8f) {
    if ((unsigned char)s[1] >= 0xa1 && (unsigned char)s[2] >= 0xa1) return 3;
    return 1;
  }
  return euc_character_iterator(s);
}

// 8E starts a four-byte character here. The loop leaves at the first byte out of range, so it
// doesn't read beyond a terminator.
static size_t euc_tw_character_iterator(const char *s) {
  unsigned char c = *s;
  if (c == 0x8e) {
    for (int i = 1; i < 4; i++)
      if ((unsigned char)s[i] < 0xa1 || (unsigned char)s[i] == 0xff) return 1;
    return 4;
  }
  return euc_character_iterator(s);
}

// The double-byte charsets whose second byte may be an ASCII byte such as
// '\\' or '"': the lexer must step over whole characters.
static size_t big5_character_iterator(const char *s) {
  // For the bytes A5 5C the lead is in range and 5C lies in 40..7E, so the result is 2 and the 5C
  // is not taken for a backslash.
  unsigned char c = *s;
  if (c >= 0x81 && c <= 0xfe) {
    unsigned char c2 = s[1];
    if ((c2 >= 0x40 && c2 <= 0x7e) || (c2 >= 0xa1 && c2 <= 0xfe)) return 2;
  }
  return 1;
}

static size_t gbk_character_iterator(const char *s) {
  unsigned char c = *s;
  if (c >= 0x81 && c <= 0xfe) {
    unsigned char c2 = s[1];
    if (c2 >= 0x40 && c2 <= 0xfe && c2 != 0x7f) return 2;
  }
  return 1;
}

static size_t gb18030_character_iterator(const char *s) {
  unsigned char c = *s;
  if (c >= 0x81 && c <= 0xfe) {
    unsigned char c2 = s[1];
    // The second byte decides the form: a digit, 30..39, can only belong to a four-byte character,
    // while two-byte characters have 40 or above there.
    if (c2 >= 0x30 && c2 <= 0x39) {
      // The fourth byte is read only when the third is not the terminator.
      unsigned char c3 = s[2], c4 = c3 ? s[3] : 0;
      if (c3 >= 0x81 && c3 <= 0xfe && c4 >= 0x30 && c4 <= 0x39) return 4;
      return 1;
    }
    if (c2 >= 0x40 && c2 <= 0xfe && c2 != 0x7f) return 2;
  }
  return 1;
}

static size_t shift_jis_character_iterator(const char *s) {
  unsigned char c = *s;
  // The gap A0..DF between the lead ranges holds the single-byte half-width katakana. The bytes 83
  // 5C give 2, which again hides a backslash value inside a character.
  if ((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) {
    unsigned char c2 = s[1];
    if (c2 >= 0x40 && c2 <= 0xfc && c2 != 0x7f) return 2;
  }
  return 1;
}

static size_t johab_character_iterator(const char *s) {
  unsigned char c = *s, c2 = s[1];
  // The two lead ranges go with different trail ranges; in the second one even digits from 31 on
  // can be trail bytes.
  if (c >= 0x84 && c <= 0xd3) {
    if ((c2 >= 0x41 && c2 <= 0x7e) || (c2 >= 0x81 && c2 <= 0xfe)) return 2;
  } else if (c >= 0xd8 && c <= 0xf9) {
    if ((c2 >= 0x31 && c2 <= 0x7e) || (c2 >= 0x91 && c2 <= 0xfe)) return 2;
  }
  return 1;
}

// Expects a pointer from po_charset_canonicalize: UTF-8 is recognized by address, the others by
// their canonical spelling. Any other charset, null included, is stepped through byte by byte.
character_iterator_t po_charset_character_iterator(const char *canon_charset) {
  if (canon_charset == po_charset_utf8) return utf8_character_iterator;
  if (is_one_of(canon_charset, {"GB2312", "EUC-KR"})) return euc_character_iterator;
  if (is_one_of(canon_charset, {"EUC-JP"})) return euc_jp_character_iterator;
  if (is_one_of(canon_charset, {"EUC-TW"})) return euc_tw_character_iterator;
  if (is_one_of(canon_charset, {"BIG5", "BIG5-HKSCS", "CP950"})) return big5_character_iterator;
  if (is_one_of(canon_charset, {"GBK", "CP949"})) return gbk_character_iterator;
  if (is_one_of(canon_charset, {"GB18030"})) return gb18030_character_iterator;
  if (is_one_of(canon_charset, {"SHIFT_JIS", "CP932"})) return shift_jis_character_iterator;
  if (is_one_of(canon_charset, {"JOHAB"})) return johab_character_iterator;
  return char_iterator;
}

// Where the value after the first "charset=" of a header text lies: from
// *BEGIN up to *END.  False when the text names no charset.
static bool find_charset_value(const std::string &text, size_t *begin, size_t *end) {
  // The search is case-sensitive and takes the first match. An empty value, as in "charset=;",
  // still counts as found, with *BEGIN equal to *END.
  size_t p = text.find("charset=");
  if (p == std::string::npos) return false;
  p += strlen("charset=");
  size_t e = p;
  while (e < text.size() && text[e] != ' ' && text[e] != '\t' && text[e] != '\n' &&
         text[e] != '\0' && text[e] != ';')
    e++;
  *begin = p;
  *end = e;
  return true;
}

// Gives an empty string both when the field is absent and when its value is empty; the spelling is
// returned as written, not canonicalized.
std::string header_charset(const std::string &header_msgstr) {
  size_t p, e;
  if (!find_charset_value(header_msgstr, &p, &e)) return "";
  return header_msgstr.substr(p, e - p);
}

// ----------------------------------------------------------------------------
// Conversion.

namespace {
// Owns one iconv descriptor and closes it at the end of the scope. Opening can fail, so ok() must
// hold before convert() is called.
struct converter {
  iconv_t cd = (iconv_t)(-1);
  converter(const char *from, const char *to) { cd = iconv_open(to, from); }
  ~converter() {
    if (cd != (iconv_t)(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != (iconv_t)(-1); }
  // Converts S; false when a byte sequence has no conversion.
  bool convert(const std::string &s, std::string *out) {
    out->clear();
    // Returns the descriptor to its initial state, as a previous string that failed midway may
    // have left a shift state behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(s.data());
    size_t inleft = s.size();
    char buf[4096];
    for (;;) {
      char *o = buf;
      size_t oleft = sizeof buf;
      // Once the input is used up, null is passed in its place, which asks iconv for a flush
      // instead of a conversion.
      size_t r = iconv(cd, inleft ? &in : nullptr, inleft ? &inleft : nullptr, &o, &oleft);
      out->append(buf, o - buf);
      if (r == (size_t)(-1)) {
        // A full buffer is no failure: its contents are already appended, so the loop goes on with
        // an empty one. Other errors, an invalid or truncated sequence among them, end the
        // conversion and leave only a partial result in OUT.
        if (errno == E2BIG) continue;
        return false;
      }
      if (inleft == 0) {
        // Flush the shift state.
        o = buf;
        oleft = sizeof buf;
        if (iconv(cd, nullptr, nullptr, &o, &oleft) == (size_t)(-1)) return false;
        out->append(buf, o - buf);
        return true;
      }
    }
  }
};
}  // namespace

// The header's charset value replaced by TO in a header text.
static std::string replace_header_charset(const std::string &msgstr, const char *to) {
  // Replaces only the value: with TO "UTF-8", "charset=latin1\n" becomes "charset=UTF-8\n" and the
  // text on both sides is kept. A header without the field comes back unchanged.
  size_t p, e;
  if (!find_charset_value(msgstr, &p, &e)) return msgstr;
  return msgstr.substr(0, p) + to + msgstr.substr(e);
}

static void conversion_failed(const message *mp, const char *from_filename, const char *from,
                              const char *to) {
  const char *file =
      !mp->pos.file_name.empty() ? mp->pos.file_name.c_str() : (from_filename ? from_filename : "");
  std::string text = xstringprintf(_("cannot convert this message from %s to %s"), from, to);
  po_xerror(PO_SEVERITY_FATAL_ERROR, mp, file, mp->pos.line_number, (size_t)(-1), false,
            text.c_str());
  // A handler that returns leaves the message as it was.
}

// The charset named by the catalog's header entries; fatal when they differ.
static const char *list_charset(message_list *mlp, const char *from_filename) {
  // Entries that are obsolete, name no charset or still hold the template placeholder don't count.
  // The result is null when no entry is left that names a usable charset.
  const char *canon = nullptr;
  for (message *mp : mlp->items) {
    if (!mp->is_header() || mp->obsolete) continue;
    // Going through c_str() cuts the text at its first NUL, so only the first form is searched.
    std::string cs = header_charset(std::string(mp->msgstr.c_str()));
    if (cs.empty()) continue;
    const char *c = po_charset_canonicalize(cs.c_str());
    if (c == nullptr) {
      if (strcasecmp(cs.c_str(), "CHARSET") == 0) continue;
      std::string text =
          xstringprintf(_("present charset \"%s\" is not a portable encoding name"), cs.c_str());
      po_xerror(PO_SEVERITY_FATAL_ERROR, mp,
                from_filename ? from_filename : mp->pos.file_name.c_str(), (size_t)(-1),
                (size_t)(-1), false, text.c_str());
      continue;
    }
    // Pointer comparison suffices because both names are canonical: "utf8" in one header and
    // "UTF-8" in another do not conflict.
    if (canon != nullptr && canon != c) {
      std::string text =
          xstringprintf(_("two different charsets \"%s\" and \"%s\" in input file"), canon, c);
      po_xerror(PO_SEVERITY_FATAL_ERROR, mp,
                from_filename ? from_filename : mp->pos.file_name.c_str(), (size_t)(-1),
                (size_t)(-1), false, text.c_str());
    }
    canon = c;
  }
  return canon;
}

// Looks at the full length, beyond embedded NULs, which msgstr has between its plural forms.
// is_ascii_string stops at the first one.
static bool is_ascii_bytes(const std::string &s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The meaning of the result depends on DRY_RUN: in a dry run it says whether everything can be
// converted, and nothing is modified or reported about failed conversions; otherwise it says
// whether the list was changed.
static bool convert_list(message_list *mlp, const char *canon_from_code, const char *canon_to_code,
                         bool update_header, const char *from_filename, bool dry_run) {
  // Has to come before the header update, which overwrites the declaration that this reads.
  if (canon_from_code == nullptr) canon_from_code = list_charset(mlp, from_filename);
  bool changed = false;
  if (update_header && !dry_run)
    for (message *mp : mlp->items)
      if (mp->is_header() && !mp->obsolete && mp->msgstr.find("charset=") != std::string::npos) {
        std::string updated = replace_header_charset(mp->msgstr, canon_to_code);
        if (updated != mp->msgstr) {
          mp->msgstr = std::move(updated);
          changed = true;
        }
      }
  if (canon_from_code == nullptr) {
    // No charset declared: only ASCII text converts without guessing.
    if (is_ascii_message_list(mlp)) return changed;
    if (dry_run) return false;
    std::string text = _("input file doesn't contain a header entry with a charset specification");
    po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, from_filename, (size_t)(-1), (size_t)(-1), false,
              text.c_str());
    return changed;
  }
  // No text needs converting, yet the header may have changed already, for instance from "utf8" to
  // "UTF-8", and CHANGED carries that.
  if (canon_from_code == canon_to_code) return dry_run ? true : changed;
  converter conv(canon_from_code, canon_to_code);
  if (!conv.ok()) {
    if (dry_run) return false;
    std::string text = xstringprintf(_("Cannot convert from \"%s\" to \"%s\": the system's "
                                       "converter does not support this conversion."),
                                     canon_from_code, canon_to_code);
    po_xerror(PO_SEVERITY_FATAL_ERROR, nullptr, from_filename, (size_t)(-1), (size_t)(-1), false,
              text.c_str());
    return changed;
  }
  std::string out;
  // ASCII text is the same in both charsets and is skipped, unless the target is a wide encoding
  // or UTF-7, where even ASCII may take other bytes. In a dry run the string is tried but not
  // replaced.
  auto conv_str = [&](std::string &s) -> bool {
    if (is_ascii_string(s.c_str()) && s.find('\0') == std::string::npos &&
        !po_is_charset_weird(canon_to_code))
      return true;
    if (!conv.convert(s, &out)) return false;
    if (!dry_run) s = out;
    return true;
  };
  // An absent optional string counts as converted.
  auto conv_opt = [&](auto &s) { return !s || conv_str(*s); };
  bool ids_changed = false;
  for (message *mp : mlp->items) {
    bool ok = true;
    // Kept because the conversion works in place and the key has to be compared afterwards.
    std::string old_id = mp->msgid;
    std::optional<std::string> old_ctxt = mp->msgctxt;
    ok = ok && conv_opt(mp->msgctxt) && conv_str(mp->msgid) && conv_opt(mp->msgid_plural);
    // Each form by itself: the NULs between them are not text.
    if (ok) {
      std::vector<std::string> forms = message_msgstr_forms(mp);
      std::string joined;
      for (std::string &f : forms) {
        if (!conv_str(f)) {
          ok = false;
          break;
        }
        // Each form gets its NUL back, the last one too, so the forms "a" and "b" are stored as a,
        // NUL, b, NUL. An empty msgstr is left alone below, as it would otherwise turn into a lone
        // NUL.
        joined += f;
        joined += '\0';
      }
      if (ok && !dry_run && !mp->msgstr.empty()) mp->msgstr = joined;
    }
    for (std::string &c : mp->comment.items) ok = ok && conv_str(c);
    for (std::string &c : mp->comment_dot.items) ok = ok && conv_str(c);
    // Source references are text of the catalog too (non-ASCII file names).
    bool names_changed = false;
    for (source_position &p : mp->filepos) {
      if (is_ascii_bytes(p.file_name)) continue;
      // Converted in a copy, so that the position is assigned, and the message notified once after
      // the loop, only when a name really differs.
      std::string name = p.file_name;
      ok = ok && conv_str(name);
      if (p.file_name != name) {
        p.file_name = name;
        names_changed = true;
      }
    }
    if (names_changed) message_filepos_changed(mp);
    ok = ok && conv_opt(mp->prev_msgctxt) && conv_opt(mp->prev_msgid) &&
         conv_opt(mp->prev_msgid_plural);
    if (!ok) {
      if (dry_run) return false;
      conversion_failed(mp, from_filename, canon_from_code, canon_to_code);
      continue;
    }
    if (!dry_run && (mp->msgid != old_id || mp->msgctxt != old_ctxt)) ids_changed = true;
    // Set for each message that converts, even if it was pure ASCII and kept its bytes.
    changed = true;
  }
  if (dry_run) return true;
  // Called once after the loop, and only if some msgid or msgctxt came out different.
  if (ids_changed) message_list_msgids_changed(mlp);
  return changed;
}

bool iconv_message_list(message_list *mlp, const char *canon_from_code, const char *canon_to_code,
                        const char *from_filename) {
  return convert_list(mlp, canon_from_code, canon_to_code, true, from_filename, false);
}

void po_charset_check_target(const char *canon_to_code) {
  // The strings would hold NUL bytes and the syntax around them would stay
  // ASCII: the file written would be neither of the two.
  if (po_is_charset_weird(canon_to_code))
    error(EXIT_FAILURE, 0, _("cannot write a catalog in the encoding \"%s\""), canon_to_code);
}

// Each domain is converted from the charset its own header declares, so the domains may start out
// different and end up in one encoding. An unknown or unwritable target ends the program before
// any message is touched.
msgdomain_list *iconv_msgdomain_list(msgdomain_list *mdlp, const char *to_code, bool update_header,
                                     const char *from_filename) {
  const char *canon_to = po_charset_canonicalize(to_code);
  if (canon_to == nullptr)
    error(EXIT_FAILURE, 0, _("target charset \"%s\" is not a portable encoding name."), to_code);
  po_charset_check_target(canon_to);
  for (msgdomain *mdp : mdlp->items)
    convert_list(mdp->messages, nullptr, canon_to, update_header, from_filename, false);
  mdlp->encoding = canon_to;
  return mdlp;
}

// A dry run: the list stays as it is. With a null source charset the header's declaration is used.
bool is_message_list_iconvable(message_list *mlp, const char *canon_from_code,
                               const char *canon_to_code) {
  return convert_list(mlp, canon_from_code, canon_to_code, false, nullptr, true);
}

bool is_ascii_string(const char *s) {
  for (; *s; s++)
    if ((unsigned char)*s >= 0x80) return false;
  return true;
}

static bool is_ascii_opt(const rare_string &s) { return !s || is_ascii_bytes(*s); }

// Covers the same fields that convert_list converts, file names included. The two must stay in
// step, because convert_list relies on this check to let a catalog without a declared charset
// pass.
bool is_ascii_message_list(const message_list *mlp) {
  for (const message *mp : mlp->items) {
    if (!is_ascii_opt(mp->msgctxt) || !is_ascii_bytes(mp->msgid) ||
        !is_ascii_opt(mp->msgid_plural) || !is_ascii_bytes(mp->msgstr) ||
        !is_ascii_opt(mp->prev_msgctxt) || !is_ascii_opt(mp->prev_msgid) ||
        !is_ascii_opt(mp->prev_msgid_plural))
      return false;
    for (const std::string &c : mp->comment.items)
      if (!is_ascii_bytes(c)) return false;
    for (const std::string &c : mp->comment_dot.items)
      if (!is_ascii_bytes(c)) return false;
    for (const source_position &p : mp->filepos)
      if (!is_ascii_bytes(p.file_name)) return false;
  }
  return true;
}

bool is_ascii_msgdomain_list(const msgdomain_list *mdlp) {
  for (const msgdomain *mdp : mdlp->items)
    if (!is_ascii_message_list(mdp->messages)) return false;
  return true;
}

// Warns at most once, at the first header whose charset differs from the locale's, and only if
// some text isn't ASCII, since pure ASCII is displayed the same either way. A locale charset that
// cannot be canonicalized counts as different.
void compare_po_locale_charsets(const msgdomain_list *mdlp) {
  const char *locale_code = nl_langinfo(CODESET);
  const char *canon_locale = po_charset_canonicalize(locale_code);
  for (const msgdomain *mdp : mdlp->items)
    for (const message *mp : mdp->messages->items) {
      if (!mp->is_header() || mp->obsolete) continue;
      std::string cs = header_charset(std::string(mp->msgstr.c_str()));
      const char *canon = po_charset_canonicalize(cs.c_str());
      if (canon == nullptr || canon == canon_locale) continue;
      if (canon_locale == po_charset_ascii && is_ascii_msgdomain_list(mdlp)) continue;
      if (is_ascii_msgdomain_list(mdlp)) continue;
      const char *name = program_name ? strrchr(program_name, '/') : nullptr;
      name = name ? name + 1 : (program_name ? program_name : "");
      multiline_warning(
          xasprintf("%s", _("warning: ")),
          xasprintf(_("Locale charset \"%s\" is different from\n"
                      "input file charset \"%s\".\n"
                      "Output of '%s' might be incorrect.\n"
                      "A workaround is to set LC_ALL to a locale with encoding %s.\n"),
                    locale_code, canon, name, canon));
      return;
    }
}

// Gives the names straight to iconv, without canonicalizing them, and ends the program on failure,
// so a return means that the whole string was converted.
std::string convert_string_directly(const char *from_code, const char *to_code,
                                    const std::string &s) {
  converter conv(from_code, to_code);
  if (!conv.ok())
    error(EXIT_FAILURE, 0, _("Cannot convert from \"%s\" to \"%s\""), from_code, to_code);
  std::string out;
  if (!conv.convert(s, &out))
    error(EXIT_FAILURE, 0, _("conversion from \"%s\" to \"%s\" failed"), from_code, to_code);
  return out;
}
