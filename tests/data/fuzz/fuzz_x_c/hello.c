/*
 * Makes one plain, one plural and one context-qualified message call.
 */
#include <stdio.h>
/* Greeting. */
int main (void) {
  printf (tralato ("Hello, %s!\n"), "x");
  puts (ntralato ("one file", "%d files", n));
  return ptralato ("menu", "Open");
}
