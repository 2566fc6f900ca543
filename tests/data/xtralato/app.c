/* A small program with the usual kinds of translatable strings.  */
#include <stdio.h>
#include <inttypes.h>
#include "libmoro/libmoro.h"

#define _(msgid) libmoro_tralato (msgid)
#define N_(msgid) msgid

static const char *colours[] = { N_("red"), N_("green") };

int
main (int argc, char **argv)
{
  uint64_t size = 0;
  unsigned long n = argc;

  /* TRANSLATORS: the program's greeting; %s is the user's name.  */
  printf (_("Hello, %s!\n"), argv[0]);
  // Shown when nothing was given.
  puts (_("Nothing to do."));

  printf (ntralato ("%lu file", "%lu files", n), n);
  printf (_("%" PRIu64 " bytes\n"), size);
  puts (ptralato ("menu", "Open"));
  puts (ptralato ("verb", "Open"));

  fputs (_("Nothing to do."), stderr);
  return 0;
}
