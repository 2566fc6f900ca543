/*
 * Turns a word naming a backup style into a backup_type, and a type into a file name. Both version
 * functions rest on type_names; find_backup_file_name scans the file's own directory for numbered
 * backups. Version numbers stay digit strings from directory entry to new name. Names are only
 * worked out here: no file is created or reserved.
 */
#include "lib/backupfile.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>

#include "lib/progstart.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

const char *simple_backup_suffix = "~";

namespace {
struct type_name {
  const char *name;
  backup_type type;
};
// Rows of one type must stay adjacent: the list printed by xget_version starts a new line whenever
// the type differs from the row before.
const type_name type_names[] = {
    {"none", no_backups},
    {"off", no_backups},
    {"simple", simple_backups},
    {"never", simple_backups},
    {"existing", numbered_existing_backups},
    {"nil", numbered_existing_backups},
    {"numbered", numbered_backups},
    {"t", numbered_backups},
};
}  // namespace

int get_version(const char *version) {
  if (version == nullptr || *version == '\0') {
    version = getenv("VERSION_CONTROL");
    if (version == nullptr || *version == '\0') return numbered_existing_backups;
  }
  size_t len = strlen(version);
  int found = -1;
  bool ambiguous = false;
  for (const type_name &t : type_names) {
    if (strcmp(t.name, version) == 0) return t.type;
    // An abbreviation is ambiguous only across types: "n" fits none, never, nil and numbered and
    // gives -1, while "ne" fits never alone.
    if (strncmp(t.name, version, len) == 0) {
      if (found >= 0 && found != t.type) ambiguous = true;
      found = t.type;
    }
  }
  return ambiguous ? -1 : found;
}

backup_type xget_version(const char *context, const char *version) {
  const char *arg = version;
  // Repeats the fallback inside get_version, so that the message quotes the word really judged.
  // With the variable unset too, get_version succeeds and arg goes unused.
  if (arg == nullptr || *arg == '\0') {
    arg = getenv("VERSION_CONTROL");
    context = "$VERSION_CONTROL";
  }
  int t = get_version(version);
  if (t >= 0) return static_cast<backup_type>(t);
  error(0, 0, _("invalid argument '%s' for '%s'"), arg, context);
  fputs(_("Valid arguments are:"), stderr);
  for (size_t i = 0; i < sizeof type_names / sizeof type_names[0]; i++) {
    if (i == 0 || type_names[i].type != type_names[i - 1].type)
      fprintf(stderr, "\n  - '%s'", type_names[i].name);
    else
      fprintf(stderr, ", '%s'", type_names[i].name);
  }
  putc('\n', stderr);
  usage_hint(1);
}

static const char *effective_suffix() {
  const char *s = simple_backup_suffix;
  if (s == nullptr || *s == '\0' || strchr(s, '/') != nullptr) return "~";
  return s;
}

// The version number of a backup name BASE.~N~ of FILE_BASE, as digits
// without leading zeros, or "" when ENTRY is not such a name.
static std::string backup_version(const char *entry, const std::string &file_base) {
  size_t blen = file_base.size();
  // Equal first bytes prove that entry has at least blen of them, so reading entry[blen] stays
  // inside the string.
  if (strncmp(entry, file_base.c_str(), blen) != 0 || entry[blen] != '.' || entry[blen + 1] != '~')
    return "";
  const char *p = entry + blen + 2;
  const char *digits = p;
  while (*p >= '0' && *p <= '9') p++;
  if (p == digits || p[0] != '~' || p[1] != '\0' || *digits == '0') return "";
  return std::string(digits, p - digits);
}

// Decimal strings compared as numbers, so that no count can overflow.
static bool number_less(const std::string &a, const std::string &b) {
  // Relies on backup_version refusing leading zeros: "9" is below "10" by length, "19" below "21"
  // by digits.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

static std::string increment(std::string n) {
  int i = (int)n.size() - 1;
  // "199" becomes "100" here and "200" below; "99" becomes "00", i falls to -1 and a '1' goes in
  // front.
  for (; i >= 0 && n[i] == '9'; i--) n[i] = '0';
  if (i < 0)
    n.insert(n.begin(), '1');
  else
    n[i]++;
  return n;
}

char *find_backup_file_name(const char *file, backup_type type) {
  std::string simple = std::string(file) + effective_suffix();
  if (type == simple_backups || type == no_backups) return xstrdup(simple.c_str());
  const char *slash = strrchr(file, '/');
  std::string dir = slash != nullptr ? std::string(file, slash - file + 1) : std::string();
  std::string base = slash != nullptr ? std::string(slash + 1) : std::string(file);
  std::string highest;
  DIR *d = opendir(dir.empty() ? "." : dir.c_str());
  // A directory that cannot be opened counts as holding no numbered backups; numbered_backups then
  // gives FILE.~1~.
  if (d != nullptr) {
    while (struct dirent *e = readdir(d)) {
      std::string v = backup_version(e->d_name, base);
      if (!v.empty() && (highest.empty() || number_less(highest, v))) highest = v;
    }
    closedir(d);
  }
  if (highest.empty() && type == numbered_existing_backups) return xstrdup(simple.c_str());
  std::string next = highest.empty() ? "1" : increment(highest);
  std::string name = std::string(file) + ".~" + next + "~";
  return xstrdup(name.c_str());
}
