#include "lib/progstart.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>

#include "config.h"
#include "lib/closeout.h"
#include "lib/error-progname.h"
#include "lib/progname.h"
#include "lib/xalloc.h"
#include "libmoro/libmoro.h"

// The OpenMP runtime reads its settings when it is loaded, before main and
// before any constructor of the program.  By default its idle threads spin
// for a while, burning a core each for nothing between a program's parallel
// parts: unless the user chose a policy, they sleep instead.  Entries of the
// program's pre-initialisation array run before any library is
// initialised.  The setting is taken back out of the environment once the
// program starts, so that the programs it runs see the user's own.
// The environment is read from the entry's own argument: the C library's
// view of it may not be set up yet.
static bool wait_policy_chosen_here = false;
static void choose_passive_wait_policy(int, char **, char **envp) {
  for (char **e = envp; e != nullptr && *e != nullptr; e++)
    if (strncmp(*e, "OMP_WAIT_POLICY=", 16) == 0) return;
  setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
  wait_policy_chosen_here = true;
}
__attribute__((section(".preinit_array"), used)) static void (*const passive_wait_policy_entry)(
    int, char **, char **) = choose_passive_wait_policy;

void program_start(char **argv, const char *domain, int flags) {
  if (wait_policy_chosen_here) unsetenv("OMP_WAIT_POLICY");
  set_program_name(argv[0]);
  xalloc_install_handlers();
  if (flags & PROGSTART_PROGNAME_HOOK) error_print_progname = maybe_print_progname;
  setlocale(LC_ALL, "");
  libmoro_bindtextdomain(domain, LOCALEDIR);
  if (flags & PROGSTART_PARSNIK) libmoro_bindtextdomain("parsnik-runtime", LOCALEDIR);
  libmoro_textdomain(domain);
  atexit(close_stdout);
}

void print_version_notice(const char *package, const char *years, const char *author_format,
                          std::initializer_list<const char *> authors) {
  printf("%s (KVO %s) %s\n", kvo_basename(program_name), package, VERSION);
  printf(_("Copyright (C) %s The tralato-tools authors.\n"
           "License MIT: the terms are in the file COPYING of the package.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"),
         years);
  const char *names[4] = {"", "", "", ""};
  int i = 0;
  for (const char *a : authors)
    if (i < 4) names[i++] = a;
  printf(_(author_format), names[0], names[1], names[2], names[3]);
}

void usage_hint(int status) {
  fprintf(stderr, _("Try '%s --help' for more information.\n"), program_name);
  exit(status);
}

void print_bug_report_line() { printf(_("Report bugs to <%s>.\n"), PACKAGE_BUGREPORT); }
