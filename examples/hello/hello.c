/* A tiny program whose messages are looked up at run time.  It is the
   sample of the main road: its strings are extracted into a template, a
   German catalog (de.po) translates them, pocompile makes the MO file the
   lookup reads.  */
#include <stdio.h>
#include <stdlib.h>
#include <locale.h>

/* The run-time lookup of the program's messages.  */
extern const char *translate (const char *msgid);
extern const char *translate_plural (const char *msgid, const char *msgid_plural,
                                     unsigned long n);
#define _(msgid) translate (msgid)
#define N_(msgid) msgid

static const char *const greetings[] = {
  N_("Good morning"),
  N_("Good evening"),
};

int
main (int argc, char **argv)
{
  int files = argc > 1 ? atoi (argv[1]) : 3;

  setlocale (LC_ALL, "");
  printf ("%s\n", _("Hello, world!"));
  printf ("%s\n", _(greetings[files % 2]));
  /* TRANSLATORS: the number of files the program looked at.  */
  printf (translate_plural ("%d file", "%d files", files), files);
  printf ("\n");
  return 0;
}
