// webfetch: writes the contents of a URL to standard output, falling back
// to a local copy when no method can fetch it.
#include <errno.h>
#include <error.h>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "lib/execute.h"
#include "lib/full-write.h"
#include "lib/javaexec.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "libmoro/libmoro.h"

// Fetches a URL by trying a Java helper first and then netpull, lynx and curl, and copies a local
// file when the program attempts bring no success. Each method runs as a child whose output is
// collected in memory, and its exit status decides whether that output is written, the next method
// is tried or the local copy is used. The exit status 127 stands for a method that could not be
// run, which is what moves the chain on to the next program. Progress messages go to standard
// error, so standard output carries the document alone.
static bool verbose = true;
// Written by execute_it and read by fetch, which needs the exact status because execute_java_class
// reports just success or failure.
static int java_exitcode = 127;

static const struct option long_options[] = {{"help", no_argument, nullptr, 'h'},
                                             {"quiet", no_argument, nullptr, 'q'},
                                             {"silent", no_argument, nullptr, 'q'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION] URL FILE\n"), program_name);
  printf("\n");
  printf(
      _("Fetches and outputs the contents of an URL.  If the URL cannot be accessed,\n"
        "the locally accessible FILE is used instead.\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf(_("  -q, --quiet, --silent       suppress progress indicators\n"));
  printf("\n");
  print_bug_report_line();
}

// Flushed at once, since the texts continue the "Retrieving" line that is already on the screen.
static void progress(const char *text) {
  if (verbose) {
    fputs(text, stderr);
    fflush(stderr);
  }
}

// What a method's child wrote: it reaches standard output only when the
// method succeeded, so a failed fetch never leaves half a document before
// the copy of FILE.
struct captured_run {
  // Starts as 127, so a run that never took place looks the same as a program that was not found.
  int status = 127;
  std::string output;
};

// Runs PROG with ARGV (standard input from the null device, standard error
// inherited) and keeps its standard output.
static captured_run run_capturing(const char *prog, const char *const *argv) {
  captured_run result;
  int fd[1];
  pid_t pid = create_pipe_in(prog, prog, argv, "/dev/null", false, true, false, fd);
  // A failed start is not fatal: the default status 127 goes back to the caller, which then tries
  // another method.
  if (pid == -1) return result;
  char buf[4096];
  // The pipe is drained before the child is waited for. In the other order, a child with more
  // output than the pipe holds would block in its write and never exit.
  for (;;) {
    ssize_t n = safe_read(fd[0], buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, (size_t)n);
  }
  nonintr_close(fd[0]);
  result.status = wait_subprocess(pid, prog, true, false, true, false, nullptr);
  return result;
}

static void write_stdout(const std::string &data) {
  // What stdio still buffers has to go out before the direct write to the descriptor, or the order
  // of the output would change.
  fflush(stdout);
  // A count below the requested size means the write failed, and the program ends instead of
  // leaving a truncated document with a success status.
  if (full_write(STDOUT_FILENO, data.data(), data.size()) < data.size())
    error(EXIT_FAILURE, errno, _("error writing stdout"));
}

// Callback for execute_java_class; PRIVATE_DATA must point to a captured_run, which receives the
// output. The result is true for failure: statuses 0 and 2 give false because both settle the
// request, and any other gives true.
static bool execute_it(const char *progname, const char *prog_path, const char *const *prog_argv,
                       void *private_data) {
  captured_run *run = static_cast<captured_run *>(private_data);
  *run = run_capturing(prog_path, prog_argv);
  java_exitcode = run->status;
  return !(java_exitcode == 0 || java_exitcode == 2);
}

struct fetch_program {
  const char *name;
  bool version_exit_2_ok;  // curl's probe may exit with 2
  bool tried = false, available = false;
};

// Finds out whether the program can be run by asking for its version, and remembers the answer so
// that it is asked once. fetch reads the available field directly, which is valid only after this
// call.
static bool probe(fetch_program *p) {
  if (!p->tried) {
    const char *argv[] = {p->name, "--version", nullptr};
    int status = execute(p->name, p->name, argv, false, false, true, true, true, false, nullptr);
    // With status 2, curl counts as available, while netpull and lynx do not.
    p->available = status == 0 || (p->version_exit_2_ok && status == 2);
    p->tried = true;
  }
  return p->available;
}

// The last resort, so any error here ends the program. The copy goes in blocks of up to 4096
// bytes, and what was written before a read error stays written.
static void cat_file(const char *file) {
  int fd = open(file, O_RDONLY);
  if (fd < 0) error(EXIT_FAILURE, errno, _("error while opening \"%s\" for reading"), file);
  fflush(stdout);
  char buf[4096];
  for (;;) {
    ssize_t n = safe_read(fd, buf, sizeof buf);
    if (n < 0) error(EXIT_FAILURE, errno, _("error reading \"%s\""), file);
    if (n == 0) break;
    if (full_write(STDOUT_FILENO, buf, (size_t)n) < (size_t)n)
      error(EXIT_FAILURE, errno, _("error writing stdout"));
  }
  if (close(fd) < 0) error(EXIT_FAILURE, errno, _("error after reading \"%s\""), file);
}

static void fetch(const char *url, const char *file) {
  if (verbose) {
    fprintf(stderr, _("Retrieving %s..."), url);
    fflush(stderr);
  }

  // The Java helper: 0 fetched, 2 timed out; anything else tries the next
  // method.
  const char *jar = getenv("TRALATOJAR");
  // An empty TRALATOJAR counts as unset and selects the installed jar.
  if (jar == nullptr || *jar == '\0') jar = PKGDATADIR "/tralato.jar";
  const char *classpath[] = {jar};
  const char *args[] = {url, nullptr};
  captured_run java;
  java_exitcode = 127;
  // False means that the helper settled the request, so none of the programs below is started.
  if (!execute_java_class("kvo.tralato.GetURL", classpath, 1, true, nullptr, args, false, true,
                          execute_it, &java)) {
    if (java_exitcode == 0) {
      // The document is written before " done." is reported, so a write error cannot follow a
      // success message.
      write_stdout(java.output);
      progress(_(" done.\n"));
    } else {
      progress(_(" timed out.\n"));
    }
    return;
  }

  // The programs, each asked only when the one before is missing (127).
  static fetch_program netpull = {"netpull", false}, lynx = {"lynx", false}, curl = {"curl", true};
  captured_run run;
  bool done = false;
  if (probe(&netpull)) {
    const char *argv[] = {"netpull", "-q", "-O", "-", "-T", "30", url, nullptr};
    run = run_capturing("netpull", argv);
  }
  // Only absence leads on. If netpull runs and ends with, say, status 4, lynx and curl are not
  // asked and the local copy is used. A probe that succeeds followed by a run ending in 127 counts
  // as absence too.
  if (!netpull.available || run.status == 127) {
    if (probe(&lynx)) {
      const char *argv[] = {"lynx", "-source", url, nullptr};
      run = run_capturing("lynx", argv);
    }
    // Here run holds the result of lynx if it was started; otherwise lynx.available is false and
    // decides alone.
    if (!lynx.available || run.status == 127) {
      if (probe(&curl)) {
        // --fail: an error page from the server is a failure, not a document.
        const char *argv[] = {"curl", "--silent", "--fail", url, nullptr};
        run = run_capturing("curl", argv);
        done = run.status == 0;
      }
    } else {
      done = run.status == 0;
    }
  } else {
    done = run.status == 0;
  }

  if (done) {
    write_stdout(run.output);
    progress(_(" done.\n"));
  } else {
    // Reported before the copy, so an error about FILE appears on a line of its own.
    progress(_(" failed.\n"));
    cat_file(file);
  }
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, PROGSTART_PROGNAME_HOOK);
  bool do_help = false, do_version = false;
  int opt;
  while ((opt = getopt_long(argc, argv, "hqV", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'h':
        do_help = true;
        break;
      case 'q':
        verbose = false;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }
  if (do_version) {
    print_version_notice(PACKAGE, "2001-2026", "Written by %s.\n", {proper_name("Ines Okafor")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }
  // Both are required, since FILE is needed whenever the fetch fails.
  if (argc - optind != 2) error(EXIT_FAILURE, 0, _("expected two arguments"));
  const char *url = argv[optind], *file = argv[optind + 1];
  // A URL beginning with '-' would be read by the programs as an option.
  if (url[0] == '-') error(EXIT_FAILURE, 0, _("invalid URL: %s"), url);
  fetch(url, file);
  exit(EXIT_SUCCESS);
}
