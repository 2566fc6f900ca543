/*
 * Runs an external program, collects the PO text it prints and parses that into a message list.
 * run_helper_reading_po does this work for each reader: the Tcl reader calls it directly and
 * judges the exit status itself, while the Java and C# readers hand a callback to a starter
 * function, which supplies the program and arguments. The parsed list travels back through the
 * private_data pointer into a local variable of the reader. A helper that fails ends the process,
 * so callers of the readers need no error path.
 */
#include "src/podecompile/read-helper.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <string>
#include <unistd.h>

#include "config.h"
#include "lib/csharpexec.h"
#include "lib/full-write.h"
#include "lib/javaexec.h"
#include "lib/sh-quote.h"
#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/read-catalog.h"
#include "src/common/csharp-names.h"

// An environment variable that is set and not empty, else DEFAULT.
static const char *env_or(const char *name, const char *fallback) {
  // No memory is allocated: the result points into the environment or is the fallback itself. The
  // caller must therefore keep the fallback alive as long as it uses the result.
  const char *v = getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

// Drains the pipe, then waits for the child, and only then parses. Waiting first could hang,
// because a child blocks in write once the pipe is full and would never exit.
int run_helper_reading_po(const char *progname, const char *prog_path, const char *const *argv,
                          const char *prog_stdin, msgdomain_list **result) {
  int fd[1];
  pid_t child = create_pipe_in(progname, prog_path, argv, prog_stdin, false, true, true, fd);
  // Only we read from the pipe, so no SIGPIPE can reach us from it; a child
  // that stops early simply ends the data.
  std::string output;
  char buf[65536];
  // read may deliver less than the buffer holds, so each piece is appended until a return of 0
  // marks the end. A call interrupted by a signal is repeated.
  for (;;) {
    ssize_t n = read(fd[0], buf, sizeof buf);
    if (n > 0) {
      output.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error(EXIT_FAILURE, errno, _("read from %s subprocess failed"), progname);
    }
  }
  nonintr_close(fd[0]);
  int status = wait_subprocess(child, progname, false, false, true, true, nullptr);
  if (status != 0) return status;

  // fmemopen may refuse a size of zero, so empty output is replaced by /dev/null, which gives the
  // parser a valid stream. Otherwise the stream works on the string's own bytes, so output must
  // stay unchanged until fclose.
  FILE *fp = output.empty() ? fopen("/dev/null", "r") : fmemopen(output.data(), output.size(), "r");
  if (fp == nullptr) error(EXIT_FAILURE, errno, "%s", _("fdopen() failed"));
  *result = read_catalog_stream(fp, "(pipe)", "(pipe)", input_format_po);
  fclose(fp);
  return 0;
}

// The catalog a helper prints, its standard input from PROG_STDIN; a
// nonzero exit status is fatal.
static bool read_po_output_or_die(const char *progname, const char *prog_path,
                                  const char *const *argv, const char *prog_stdin,
                                  void *private_data) {
  // The cast is unchecked: each reader has to pass the address of a msgdomain_list pointer.
  msgdomain_list **result = static_cast<msgdomain_list **>(private_data);
  int status = run_helper_reading_po(progname, prog_path, argv, prog_stdin, result);
  if (status != 0)
    error(EXIT_FAILURE, 0, _("%s subprocess failed with exit code %d"), progname, status);
  return false;
}

bool execute_and_read_po_output(const char *progname, const char *prog_path,
                                const char *const *argv, void *private_data) {
  // With /dev/null the helper sees end of file at once and cannot consume our standard input.
  return read_po_output_or_die(progname, prog_path, argv, "/dev/null", private_data);
}

msgdomain_list *msgdomain_read_java(const char *resource_name, const char *locale_name,
                                    bool verbose) {
  if (resource_name == nullptr) resource_name = "Messages";
  // A null locale_name ends the list early, leaving the resource name as the sole argument.
  const char *args[3] = {resource_name, locale_name, nullptr};
  // Kept in a named string because classpath may point into it until the starter returns.
  const std::string default_jar = std::string(PKGDATADIR) + "/tralato.jar";
  const char *classpath[1] = {env_or("TRALATOJAR", default_jar.c_str())};
  msgdomain_list *result = nullptr;
  if (execute_java_class("kvo.tralato.DumpResource", classpath, 1, false, nullptr, args, verbose,
                         false, execute_and_read_po_output, &result))
    exit(EXIT_FAILURE);
  return result;
}

// The .resources reader's runner: the helper reads a file named "-" from
// standard input, so it keeps ours.
static bool execute_and_read_po_output_stdin(const char *progname, const char *prog_path,
                                             const char *const *argv, void *private_data) {
  return read_po_output_or_die(progname, prog_path, argv, nullptr, private_data);
}

static std::string csharp_helper_path() {
  // The concatenated name is a malloc'ed buffer; copying it into a string lets it be freed here.
  char *p =
      xconcatenated_filename(env_or("TRALATOCSHARPEXEDIR", PKGLIBDIR), "podecompile.net", ".exe");
  std::string path = p;
  free(p);
  return path;
}

msgdomain_list *msgdomain_read_csharp(const char *resource_name, const char *locale_name,
                                      const char *directory, bool verbose) {
  if (resource_name == nullptr) resource_name = "Messages";
  std::string culture = csharp_culture_name(locale_name);
  // The same helper program serves both C# readers: it gets three arguments here, and just the
  // file name from read_resources_file.
  const char *args[4] = {directory, resource_name, culture.c_str(), nullptr};
  const char *libdirs[1] = {env_or("TRALATOCSHARPLIBDIR", LIBDIR)};
  std::string helper = csharp_helper_path();
  msgdomain_list *result = nullptr;
  if (execute_csharp_program(helper.c_str(), libdirs, 1, args, verbose, false,
                             execute_and_read_po_output, &result))
    exit(EXIT_FAILURE);
  return result;
}

void read_resources_file(message_list *mlp, const char *file_name, bool verbose) {
  const char *args[2] = {file_name, nullptr};
  const char *libdirs[1] = {env_or("TRALATOCSHARPLIBDIR", LIBDIR)};
  std::string helper = csharp_helper_path();
  msgdomain_list *result = nullptr;
  if (execute_csharp_program(helper.c_str(), libdirs, 1, args, verbose, false,
                             execute_and_read_po_output_stdin, &result))
    exit(EXIT_FAILURE);
  // Without a domain there is nothing to append and mlp stays as it was. Otherwise the first
  // domain's messages are taken.
  if (!result->items.empty()) {
    // The entries move: the list read gives them up before it is freed.
    message_list *read = result->items[0]->messages;
    for (message *mp : read->items) message_list_append(mlp, mp);
    read->items.clear();
  }
  msgdomain_list_free(result);
}

msgdomain_list *msgdomain_read_tcl(const char *locale_name, const char *directory, bool verbose) {
  std::string base = locale_name;
  // Cuts the encoding suffix and lowers the rest: "pt_BR.UTF-8" becomes "pt_br", so the file is
  // pt_br.msg. Without a dot, find returns npos and substr keeps the whole name.
  base = base.substr(0, base.find('.'));
  // Only ASCII letters are mapped, so the result does not depend on the current locale as tolower
  // would.
  for (char &c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  char *file = xconcatenated_filename(directory, base.c_str(), ".msg");
  std::string file_name = file;
  free(file);
  char *script =
      xconcatenated_filename(env_or("TRALATODATADIR", PKGDATADIR), "podecompile.tcl", nullptr);
  std::string script_name = script;
  free(script);

  const char *argv[4] = {"tclsh", script_name.c_str(), file_name.c_str(), nullptr};
  if (verbose) {
    // On standard error: standard output may be the catalog itself.
    char *command = shell_quote_argv(argv);
    fprintf(stderr, "%s\n", command);
    free(command);
  }
  msgdomain_list *result = nullptr;
  int status = run_helper_reading_po("tclsh", "tclsh", argv, "/dev/null", &result);
  // Status 2 is reported as a catalog that cannot be opened, so it must be tested before the
  // general nonzero case. ENOENT is supplied by hand, since the child's errno does not reach us.
  if (status == 2)
    error(EXIT_FAILURE, ENOENT, _("error while opening \"%s\" for reading"), file_name.c_str());
  if (status != 0)
    error(EXIT_FAILURE, 0, _("%s subprocess failed with exit code %d"), "tclsh", status);

  // The script prints the entries in the order it finds them; the header
  // belongs in front.
  for (msgdomain *d : result->items) {
    std::vector<message *> &items = d->messages->items;
    // Starts at 1 because a header at index 0 is already in place. For entries a, header, b the
    // result is header, a, b: the others keep their order.
    for (size_t i = 1; i < items.size(); i++)
      if (items[i]->is_header()) {
        message *header = items[i];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        items.insert(items.begin(), header);
        // The vector was rearranged directly, so the list has to be told before anything looks up
        // a msgid. The break also ends the use of i, which no longer matches the old order.
        message_list_msgids_changed(d->messages);
        break;
      }
  }
  return result;
}
