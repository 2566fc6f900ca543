#include "src/pocompile/write-resources.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>

#include "config.h"
#include "lib/csharpexec.h"
#include "lib/error-progname.h"
#include "lib/fwriteerror.h"
#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"

namespace {
struct writing_input {
  const message_list *mlp;
  const char *prog_stdout;  // the helper's standard output, or null: ours
};
}  // namespace

// The runner of the helper: the records go to its standard input.
static bool execute_writing_input(const char *progname, const char *prog_path,
                                  const char *const *prog_argv, void *private_data) {
  const writing_input *in = static_cast<const writing_input *>(private_data);
  int fd[1];
  pid_t child =
      create_pipe_out(progname, prog_path, prog_argv, in->prog_stdout, false, true, true, fd);
  FILE *fp = fdopen(fd[0], "wb");
  if (fp == nullptr) error(EXIT_FAILURE, errno, "%s", _("fdopen() failed"));
  for (const message *mp : in->mlp->items) {
    fwrite(mp->msgid.c_str(), 1, mp->msgid.size() + 1, fp);
    const char *msgstr = mp->msgstr.c_str();
    fwrite(msgstr, 1, strlen(msgstr) + 1, fp);
  }
  // create_pipe_out ignores SIGPIPE: a helper that stops reading makes the
  // writes fail instead of killing us.  Its status says why, so it is
  // looked at before the write error.
  bool write_failed = fwriteerror(fp) != 0;
  int status = wait_subprocess(child, progname, true, false, true, true, nullptr);
  if (status != 0)
    error(EXIT_FAILURE, 0, _("%s subprocess failed with exit code %d"), progname, status);
  if (write_failed) error(EXIT_FAILURE, 0, _("error while writing to %s subprocess"), progname);
  return false;
}

int msgdomain_write_csharp_resources(message_list *mlp, const char *canonical_encoding,
                                     const char *domain_name, const char *file_name, bool verbose) {
  (void)domain_name;
  if (mlp->count() == 0) return 0;
  for (const message *mp : mlp->items)
    if (mp->msgctxt) {
      multiline_error(xstrdup(""),
                      xstrdup(_("message catalog has context dependent translations\n"
                                "but the C# .resources format doesn't support contexts\n")));
      return 1;
    }
  for (const message *mp : mlp->items)
    if (mp->msgid_plural) {
      multiline_error(xstrdup(""), xstrdup(_("message catalog has plural form translations\n"
                                             "but the C# .resources format doesn't support plural "
                                             "handling\n")));
      return 1;
    }
  iconv_message_list(mlp, canonical_encoding, po_charset_utf8, nullptr);

  // The helper replaces a regular file through a temporary one.  A device
  // or FIFO is written in place, as its standard output, so that it is not
  // replaced by a file; a link to a regular file keeps being a link.
  writing_input in{mlp, nullptr};
  std::string target = file_name;
  struct stat st, lst;
  if (target != "-" && stat(file_name, &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      in.prog_stdout = file_name;
      target = "-";
    } else if (S_ISREG(st.st_mode) && lstat(file_name, &lst) == 0 && S_ISLNK(lst.st_mode)) {
      char *resolved = realpath(file_name, nullptr);
      if (resolved != nullptr) {
        target = resolved;
        free(resolved);
      }
    }
  }

  const char *exedir = getenv("TRALATOCSHARPEXEDIR");
  if (exedir == nullptr || *exedir == '\0') exedir = PKGLIBDIR;
  char *helper = xconcatenated_filename(exedir, "pocompile.net", ".exe");
  const char *args[2] = {target.c_str(), nullptr};
  bool failed =
      execute_csharp_program(helper, nullptr, 0, args, verbose, false, execute_writing_input, &in);
  free(helper);
  if (failed) exit(EXIT_FAILURE);
  return 0;
}
