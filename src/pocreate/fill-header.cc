/*
 * Completes the header entry of each non-empty domain in a new catalog. fill_header builds a table
 * of fields once from the target, then lets every row compute its value from the header text so
 * far and writes it back with put_field. The values come from the user's account, helper scripts
 * run under a time bound, the language tables and the target locale's charset. Afterwards the
 * placeholders in the header's comment are replaced, using the finished fields. Some steps switch
 * the process's environment and locale for a moment and must put both back before anything else
 * runs.
 */
#include "src/pocreate/fill-header.h"

#include <errno.h>
#include <error.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "config.h"
#include "lib/c-strcase.h"
#include "lib/localcharset.h"
#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "lib/xalloc.h"
#include "lib/xsetenv.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/po-charset.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/lang-table.h"

namespace {

const source_position synthetic_header_pos = {"pocreate", 1668};

// A script that neither answers nor ends within this time is given up.
// Only the e-mail script may ask the user, and only on a terminal: then
// there is no bound.
constexpr int script_time_bound_ms = 10000;
// A first line longer than this is not a header value.
constexpr size_t script_line_max = 65536;

// A variable that is set but empty counts as unset, so the fallback applies to it too.
const char *env_or(const char *name, const char *fallback) {
  const char *v = getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

std::string pkglibdir() { return env_or("TRALATOLIBDIR", PKGLIBDIR); }
std::string projects_dir() {
  return std::string(env_or("TRALATODATADIR", PKGDATADIR)) + "/projects";
}

// The C helper returns allocated memory; it is copied into the string and freed here, so callers
// own nothing.
std::string join_filename(const std::string &dir, const char *name) {
  char *p = xconcatenated_filename(dir.c_str(), name, nullptr);
  std::string s(p);
  free(p);
  return s;
}

// Whether a line can stand in a header field: no control characters.
bool is_plain_text(const std::string &line) {
  // The unsigned type matters: as a signed char, the bytes of a UTF-8 letter would be negative and
  // fail the test against 0x20.
  for (unsigned char c : line)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

// Reads the child's first line (without its newline) and then the rest of
// its output until it closes it, within the time bound (negative: none).
// false on a read error, on output that ends before any line, on a line
// that cannot be a header value, or when time ran out (the child is then
// killed).
enum read_outcome { read_line_ok, read_no_line, read_failed };

read_outcome read_script_output(int fd, pid_t pid, int bound_ms, std::string *line) {
  struct timespec start;
  // The monotonic clock does not jump when the system time is set, so the bound holds across such
  // changes.
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Collects bytes up to and including the first newline. A last line without a newline is
  // accepted too: "foo" followed by end of file gives "foo".
  std::string data;
  bool have_line = false, ok = true;
  char buf[4096];
  for (;;) {
    int timeout = -1;
    if (bound_ms >= 0) {
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      // Computed anew in each round, so the bound covers the whole run and not a single wait: with
      // a bound of 10000 and 3000 ms gone, poll may wait 7000. Once the time is used up the
      // timeout is 0, which still picks up output that is ready.
      long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      timeout = elapsed >= bound_ms ? 0 : (int)(bound_ms - elapsed);
    }
    struct pollfd p = {fd, POLLIN, 0};
    int n = poll(&p, 1, timeout);
    if (n < 0) {
      // An interrupted wait is repeated with the time that is left, because the timeout is
      // computed again at the top.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) {  // out of time
      kill(pid, SIGKILL);
      ok = false;
      break;
    }
    ssize_t k = read(fd, buf, sizeof buf);
    if (k < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (k == 0) break;
    // Once the line is complete, further output is read and dropped. Stopping early would leave a
    // script that prints more facing a full or closed pipe.
    if (!have_line) {
      data.append(buf, (size_t)k);
      size_t nl = data.find('\n');
      if (nl != std::string::npos) {
        // Cuts off what came in the same read after the line: "foo\nbar" leaves "foo\n". Keeping
        // the newline makes an empty first line ("\n") differ from no output at all.
        data.resize(nl + 1);
        have_line = true;
      } else if (data.size() > script_line_max) {
        // Stops a script that keeps printing without a newline, which would otherwise grow the
        // buffer until the time runs out.
        ok = false;
        kill(pid, SIGKILL);
        break;
      }
    }
  }
  if (!ok) return read_failed;
  if (data.empty()) return read_no_line;
  if (data.back() == '\n') data.pop_back();
  // The length is checked again because a newline may arrive in the very read that passes the
  // limit, and then the test in the loop is skipped.
  if (data.size() > script_line_max || !is_plain_text(data)) return read_failed;
  *line = data;
  return read_line_ok;
}

// Runs a header script with /bin/sh and returns its first line, or nothing
// after a warning.  A script that cannot be started gives nothing silently;
// so does, when EMPTY_AT_EOF, one that ends without printing a line (the
// result is then the empty string).
std::optional<std::string> run_header_script(const std::string &script,
                                             const std::vector<std::string> &args,
                                             bool empty_at_eof, int bound_ms) {
  // A script that is not installed is like one that cannot be started.
  if (access(script.c_str(), R_OK) != 0) return std::nullopt;
  // The vector holds bare pointers into script and args, so both must stay unchanged until the
  // child is started. The null at the end is required by the exec convention.
  std::vector<const char *> argv = {"/bin/sh", script.c_str()};
  for (const std::string &a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  int fd[1];
  pid_t pid =
      create_pipe_in(script.c_str(), "/bin/sh", argv.data(), "/dev/null", false, true, false, fd);
  if (pid == -1) return std::nullopt;
  std::string line;
  read_outcome outcome = read_script_output(fd[0], pid, bound_ms, &line);
  // The pipe is closed before waiting, so a child still writing ends.
  nonintr_close(fd[0]);
  bool warned = false;
  // No output is an error only if the caller did not allow it. When it is allowed, line stays
  // empty and is returned as such once the exit status proves to be 0.
  if (outcome == read_failed || (outcome == read_no_line && !empty_at_eof)) {
    error(0, 0, _("%s subprocess I/O error"), script.c_str());
    warned = true;
  }
  // The child is waited for even after a failure or a kill, so that it does not remain as a
  // zombie.
  int status = wait_subprocess(pid, script.c_str(), false, warned, true, false, nullptr);
  if (warned) return std::nullopt;
  if (status != 0) {
    error(0, 0, _("%s subprocess failed with exit code %d"), script.c_str(), status);
    return std::nullopt;
  }
  return line;
}

// Turns an empty answer into none, so that callers need a single test before taking their
// fallback. A script that prints just a newline would otherwise yield an empty field value.
std::optional<std::string> nonempty(std::optional<std::string> s) {
  if (s && s->empty()) return std::nullopt;
  return s;
}

// Whether errno after a failed account lookup only says "no such user".
bool not_found_errno(int e) {
  return e == 0 || e == ENOENT || e == ESRCH || e == EBADF || e == EPERM;
}

const passwd *lookup_user(const char *name) {
  // getpwnam returns null both for an unknown user and for an error, and only errno tells them
  // apart. It has to be cleared first, or an older value could be taken for a lookup failure.
  errno = 0;
  const passwd *pw = getpwnam(name);
  if (pw == nullptr && !not_found_errno(errno))
    error(EXIT_FAILURE, errno, "getpwnam(\"%s\")", name);
  return pw;
}

// Tries $USER, then the login name, then the real user id, moving on when a name has no account.
// The result points to storage of the C library that the next account lookup may overwrite, so
// copy what is needed at once.
const passwd *get_user_pwd() {
  if (const char *user = getenv("USER")) {
    if (const passwd *pw = lookup_user(user)) return pw;
  }
  if (const char *login = getlogin()) {
    if (const passwd *pw = lookup_user(login)) return pw;
  }
  errno = 0;
  const passwd *pw = getpwuid(getuid());
  if (pw == nullptr && !not_found_errno(errno))
    error(EXIT_FAILURE, errno, "getpwuid(\"%d\")", (int)getuid());
  return pw;
}

std::optional<std::string> get_user_fullname() {
  const passwd *pw = get_user_pwd();
  if (pw == nullptr || pw->pw_gecos == nullptr) return std::nullopt;
  std::string gecos = pw->pw_gecos;
  // The full name is the part of the account's comment field before the first comma: "Full
  // Name,Room 12" gives "Full Name". A field that starts with a comma gives nothing.
  size_t comma = gecos.find(',');
  if (comma != std::string::npos) gecos.resize(comma);
  if (gecos.empty()) return std::nullopt;
  return gecos;
}

std::string get_user_email() {
  // A terminal on standard error is taken as a sign that a user is there to answer, and -1 then
  // means waiting without limit.
  int bound = isatty(STDERR_FILENO) ? -1 : script_time_bound_ms;
  std::optional<std::string> email = nonempty(run_header_script(
      join_filename(pkglibdir(), "user-email"),
      {_("The new message catalog should contain your email address, so that users can\n"
         "give you feedback about the translations, and so that maintainers can contact\n"
         "you in case of unexpected technical problems.\n")},
      false, bound));
  return email ? *email : "EMAIL@ADDRESS";
}

std::string englishname_of_language(const header_target &t) {
  const char *name = language_english_name(nullptr, t.language.c_str());
  return name != nullptr ? name : "Language " + t.language;
}

// Looks up the full catalog name first, so that a regional variant with a name of its own is
// preferred to the plain language.
std::string language_team_englishname(const header_target &t) {
  const char *name = language_english_name(t.catalogname.c_str(), nullptr);
  return name != nullptr ? name : englishname_of_language(t);
}

std::string language_team_address(const header_target &t) {
  std::string projects = projects_dir();
  // A team without an address is normal, so a script that ends without output is accepted here and
  // draws no warning.
  std::optional<std::string> address = run_header_script(
      join_filename(projects, "team-address"), {projects, pkglibdir(), t.catalogname, t.language},
      true, script_time_bound_ms);
  return address ? *address : "";
}

std::string project_id(const std::string &header) {
  std::optional<std::string> v = get_field(header, "Project-Id-Version");
  if (v && *v != "PACKAGE VERSION") {
    // Drops the last word, taken to be the version, and the spaces before it: "hello world 1.0"
    // gives "hello world". A value without a space, or with nothing but spaces before the last
    // word, is returned whole.
    size_t space = v->rfind(' ');
    if (space != std::string::npos) {
      size_t end = space;
      while (end > 0 && (*v)[end - 1] == ' ') end--;
      if (end > 0) return v->substr(0, end);
    }
    return *v;
  }
  // Reached when the header has no such field or still has the placeholder, as it does if the
  // field's own computation found no project name.
  std::optional<std::string> name = nonempty(
      run_header_script(join_filename(pkglibdir(), "project-id"), {}, false, script_time_bound_ms));
  return name ? *name : "PACKAGE";
}

// An environment variable set or removed for a while, then put back.
struct saved_env {
  const char *name;
  std::optional<std::string> value;
  explicit saved_env(const char *n) : name(n) {
    // Copied, because the pointer from getenv may become invalid when the variable is changed. An
    // unset variable stays distinct from an empty one, so restore can remove it again.
    if (const char *v = getenv(n)) value = v;
  }
  // Has to be called explicitly, since no destructor does it: a return added between the change
  // and this call would leave the environment altered.
  void restore() const {
    if (value)
      xsetenv(name, value->c_str(), 1);
    else
      rpl_unsetenv(name);
  }
};

std::string canonical_locale_charset(const header_target &t) {
  saved_env lc_all("LC_ALL");
  // LC_ALL outranks the other locale variables, so setlocale with an empty name now selects the
  // target locale.
  xsetenv("LC_ALL", t.locale.c_str(), 1);
  std::string charset;
  if (setlocale(LC_ALL, "") != nullptr) charset = locale_charset();
  lc_all.restore();
  // Only after the variable is back does this return the process to the user's locale; in the
  // other order it would stay in the target's.
  setlocale(LC_ALL, "");
  const char *canon = po_charset_canonicalize(charset.c_str());
  // An unknown charset, or a locale that is not installed and has no charset recognized here, ends
  // as ASCII.
  return canon != nullptr ? canon : po_charset_ascii;
}

// The title lines for the header comment, the project name put in.  The
// translated line is completed by plain replacement, never used as a
// format: a translation is outside text.
std::string get_title(const header_target &t, const std::string &project) {
  // Called before the variables are saved and changed below, as it switches LC_ALL and the locale
  // itself.
  std::string charset = canonical_locale_charset(t);
  std::string title = englishname_of_language(t) + " translations for " + project + " package";
  saved_env lc_all("LC_ALL"), language("LANGUAGE"), output_charset("OUTPUT_CHARSET");
  xsetenv("LC_ALL", t.locale.c_str(), 1);
  // LANGUAGE could direct the message lookup to another language than the target locale's, so it
  // is taken away for the lookup.
  rpl_unsetenv("LANGUAGE");
  xsetenv("OUTPUT_CHARSET", charset.c_str(), 1);
  if (setlocale(LC_ALL, "") != nullptr) {
    const char *english = "English translations for %s package";
    const char *translated = _(english);
    // An unchanged text means there is no translation, and the title then remains the single
    // English line.
    if (strcmp(translated, english) != 0) {
      subst_pair p = {"%s", project};
      title += "\n" + subst_string(translated, &p, 1);
    }
  }
  lc_all.restore();
  language.restore();
  output_charset.restore();
  setlocale(LC_ALL, "");
  return title;
}

using provider = std::function<std::optional<std::string>(const std::string &header)>;

struct field_row {
  // Without the colon, as get_field and put_field expect it.
  const char *name;
  provider compute;
  std::optional<std::string> value;  // computed once, at the first domain that needs it
};

// The order of the rows matters twice: fields missing from a header are appended in this order,
// and fill_header takes the translator from index 2. The lambdas keep a reference to t, so the
// rows must not outlive it.
std::vector<field_row> make_fields(const header_target &t) {
  std::vector<field_row> rows;
  rows.push_back({"Project-Id-Version",
                  [](const std::string &header) {
                    std::optional<std::string> v = get_field(header, "Project-Id-Version");
                    if (v && *v != "PACKAGE VERSION") return v;
                    std::optional<std::string> s =
                        nonempty(run_header_script(join_filename(pkglibdir(), "project-id"),
                                                   {"yes"}, false, script_time_bound_ms));
                    return std::optional<std::string>(s ? *s : "PACKAGE VERSION");
                  },
                  {}});
  rows.push_back({"PO-Revision-Date",
                  [&t](const std::string &header) {
                    // Without a translator the date is that of the template. If the header has no
                    // POT-Creation-Date the result is none and the field is left alone.
                    if (t.no_translator) return get_field(header, "POT-Creation-Date");
                    time_t now = time(nullptr);
                    return std::optional<std::string>(po_strftime(&now));
                  },
                  {}});
  rows.push_back({"Last-Translator",
                  [&t](const std::string &) {
                    if (t.no_translator)
                      return std::optional<std::string>("Automatically generated");
                    std::optional<std::string> fullname = get_user_fullname();
                    std::string email = get_user_email();
                    return std::optional<std::string>(fullname ? *fullname + " <" + email + ">"
                                                               : "<" + email + ">");
                  },
                  {}});
  rows.push_back({"Language-Team",
                  [&t](const std::string &) {
                    if (t.no_translator) return std::optional<std::string>("none");
                    std::string name = language_team_englishname(t);
                    std::string address = language_team_address(t);
                    return std::optional<std::string>(address.empty() ? name
                                                                      : name + " " + address);
                  },
                  {}});
  rows.push_back({"Language",
                  [&t](const std::string &) { return std::optional<std::string>(t.catalogname); },
                  {}});
  rows.push_back(
      {"MIME-Version", [](const std::string &) { return std::optional<std::string>("1.0"); }, {}});
  rows.push_back(
      {"Content-Type",
       [&t](const std::string &header) {
         std::optional<std::string> v = get_field(header, "Content-Type");
         // The 8 added to this position is the length of "charset=". Everything after it must
         // equal UTF-8, in either case, for the template's charset to be kept; otherwise the
         // locale's charset is used.
         size_t at = v ? v->find("charset=") : std::string::npos;
         bool utf8 = at != std::string::npos && c_strcasecmp(v->c_str() + at + 8, "UTF-8") == 0;
         return std::optional<std::string>(
             "text/plain; charset=" + (utf8 ? std::string("UTF-8") : canonical_locale_charset(t)));
       },
       {}});
  rows.push_back({"Content-Transfer-Encoding",
                  [](const std::string &) { return std::optional<std::string>("8bit"); },
                  {}});
  rows.push_back({"Plural-Forms",
                  [&t](const std::string &) -> std::optional<std::string> {
                    // The whole table is searched for the full catalog name before the bare
                    // language is tried, so an entry for pt_BR would win over one for pt wherever
                    // they stand. With no match the header's own line is not touched.
                    for (size_t i = 0; i < plural_table_size; i++)
                      if (t.catalogname == plural_table[i].lang) return plural_table[i].value;
                    for (size_t i = 0; i < plural_table_size; i++)
                      if (t.language == plural_table[i].lang) return plural_table[i].value;
                    return std::nullopt;
                  },
                  {}});
  return rows;
}

}  // namespace

std::optional<std::string> get_field(const std::string &header, const char *name) {
  size_t len = strlen(name);
  size_t line = 0;
  while (line < header.size()) {
    size_t end = header.find('\n', line);
    if (end == std::string::npos) end = header.size();
    // The colon must follow the name directly, so "Language" does not match the line
    // "Language-Team: ...". The test end - line > len keeps the look at the colon inside the line.
    if (end - line > len && header.compare(line, len, name) == 0 && header[line + len] == ':') {
      size_t v = line + len + 1;
      // One space after the colon is skipped and any further ones belong to the value: "Language:
      // de" gives "de". A field with nothing after the colon gives an empty string, not none.
      if (v < end && header[v] == ' ') v++;
      return header.substr(v, end - v);
    }
    line = end + 1;
  }
  return std::nullopt;
}

std::string put_field(const std::string &header, const char *name, const std::string &value) {
  size_t len = strlen(name);
  size_t line = 0;
  while (line < header.size()) {
    size_t end = header.find('\n', line);
    bool last = end == std::string::npos;
    if (last) end = header.size();
    if (end - line > len && header.compare(line, len, name) == 0 && header[line + len] == ':') {
      size_t v = line + len + 1;
      if (v < end && header[v] == ' ') v++;
      // Keeps everything up to the old value and from its newline on, so other fields and their
      // order stay as they are. A matching line at the very end without a newline gains one.
      return header.substr(0, v) + value + (last ? "\n" : header.substr(end));
    }
    line = end + 1;
  }
  std::string result = header;
  // Ends an unfinished last line first, as the new field would otherwise be glued to it.
  if (!result.empty() && result.back() != '\n') result += '\n';
  return result + name + ": " + value + "\n";
}

// Replaces from left to right in one pass. At each position the first matching pair wins, and
// inserted text is not searched again, so a project name containing "YEAR" survives. Patterns must
// not be empty: an empty one would match without moving on.
std::string subst_string(const std::string &text, const subst_pair *pairs, size_t count) {
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    for (size_t j = 0; j < count; j++) {
      size_t plen = strlen(pairs[j].pattern);
      if (text.compare(i, plen, pairs[j].pattern) == 0) {
        result += pairs[j].replacement;
        i += plen;
        replaced = true;
        break;
      }
    }
    if (!replaced) result += text[i++];
  }
  return result;
}

msgdomain_list *fill_header(msgdomain_list *mdlp, const header_target &target) {
  std::vector<field_row> fields = make_fields(target);
  for (msgdomain *mdp : mdlp->items) {
    message_list *mlp = mdp->messages;
    if (mlp->items.empty()) continue;
    message *header = nullptr;
    // An obsolete header does not count; if there is no other, a new one is put in front of the
    // list.
    for (message *mp : mlp->items)
      if (mp->is_header() && !mp->obsolete) {
        header = mp;
        break;
      }
    if (header == nullptr) {
      header = message_alloc(std::nullopt, "", std::nullopt, "", 1, synthetic_header_pos);
      message_list_prepend(mlp, header);
    }
    // Taken through c_str, so the copy ends before the NUL that msgstr carries at its end. That
    // NUL is added again after the fields are written; otherwise new fields would land behind it.
    std::string text(header->msgstr.c_str());
    for (field_row &row : fields) {
      // A value once found serves the later domains too, so scripts are not run again for it. A
      // row that gave none is tried again with the next domain's header.
      if (!row.value) row.value = row.compute(text);
      if (row.value) text = put_field(text, row.name, *row.value);
    }
    header->msgstr = text;
    header->msgstr.push_back('\0');

    if (!header->comment.empty()) {
      // Uses the updated text, so a name found for Project-Id-Version above is used here with its
      // version removed.
      std::string project = project_id(text);
      time_t now = time(nullptr);
      struct tm *tm = localtime(&now);
      const field_row &translator = fields[2];
      // The pair for the author is matched as a whole, so "FIRST AUTHOR <EMAIL@ADDRESS>, YEAR."
      // becomes the translator, a comma and the year. tm_year counts from 1900: 124 stands for
      // 2024.
      subst_pair pairs[] = {
          {"SOME DESCRIPTIVE TITLE", get_title(target, project)},
          {"PACKAGE", project},
          {"FIRST AUTHOR <EMAIL@ADDRESS>", translator.value ? *translator.value : ""},
          {"YEAR", std::to_string(tm != nullptr ? tm->tm_year + 1900 : 1970)},
      };
      for (std::string &line : header->comment.items)
        line = subst_string(line, pairs, sizeof pairs / sizeof pairs[0]);
    }
    // The header now holds real values, so it no longer carries the fuzzy mark a template's header
    // may have.
    header->is_fuzzy = false;
  }
  return mdlp;
}
