// cyrtoroman: copies standard input to standard output, Serbian Cyrillic
// transliterated to Latin script, line by line in the locale's encoding.
#include <errno.h>
#include <error.h>
#include <getopt.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "lib/basename.h"
#include "lib/c-strcase.h"
#include "lib/localcharset.h"
#include "lib/progname.h"
#include "lib/progstart.h"
#include "lib/propername.h"
#include "lib/xalloc.h"
#include "lib/xstriconv.h"
#include "libmoro/libmoro.h"
#include "src/common/filter-sr-latin.h"

static const struct option long_options[] = {{"help", no_argument, nullptr, 'h'},
                                             {"version", no_argument, nullptr, 'V'},
                                             {nullptr, 0, nullptr, 0}};

static void usage() {
  printf(_("Usage: %s [OPTION]\n"), program_name);
  printf("\n");
  printf(_("Recode Serbian text from Cyrillic to Latin script.\n"));
  printf(
      _("The input text is read from standard input.  The converted text is output to\n"
        "standard output.\n"));
  printf("\n");
  printf(_("Informative output:\n"));
  printf(_("  -h, --help                  display this help and exit\n"));
  printf(_("  -V, --version               output version information and exit\n"));
  printf("\n");
  print_bug_report_line();
}

// A growing buffer reused from line to line. length never exceeds size, and no NUL is added after
// the text, so it is passed on by pointer and length.
struct linebuffer {
  size_t size = 0;
  size_t length = 0;  // the current line, its newline included
  char *buffer = nullptr;
};

static void init_linebuffer(linebuffer *lb) { *lb = linebuffer(); }

// The next line, or null at the end of the input.  A read error is fatal:
// output that silently stops short would look complete.
static linebuffer *read_linebuffer(linebuffer *lb, FILE *stream) {
  // A last line without a newline is returned with the stream's end-of-file mark already set;
  // stopping here keeps the next call from reading again, which on a terminal would wait for more
  // input.
  if (feof(stream)) return nullptr;
  lb->length = 0;
  for (;;) {
    int c = getc(stream);
    if (c == EOF) {
      if (ferror(stream))
        error(EXIT_FAILURE, errno, _("error while reading \"%s\""), _("standard input"));
      if (lb->length == 0) return nullptr;
      return lb;
    }
    // The capacity grows 0, 40, 120, 280 and so on; the added 40 gets it off zero.
    if (lb->length == lb->size) {
      lb->size = 2 * lb->size + 40;
      lb->buffer = (char *)xrealloc(lb->buffer, lb->size);
    }
    lb->buffer[lb->length++] = (char)c;
    if (c == '\n') return lb;
  }
}

static void destroy_linebuffer(linebuffer *lb) { free(lb->buffer); }

// The result of a conversion lands in BUF when it fits; a newly allocated
// buffer replaces it.
static void convert_reusing(const char *src, size_t len, iconv_t cd, char **buf, size_t *bufsize,
                            char **resultp, size_t *lengthp, int *errnop) {
  // These go in as the buffer and its capacity and come out as the result and its length.
  char *res = *buf;
  size_t reslen = *bufsize;
  if (xmem_cd_iconv(src, len, cd, &res, &reslen) < 0) {
    *errnop = errno;
    *resultp = nullptr;
    return;
  }
  // A result that did not fit becomes the new buffer, its length the new capacity: starting from
  // no buffer, a 30-byte result leaves 30 bytes for later lines to reuse.
  if (res != *buf && reslen > 0) {
    free(*buf);
    *buf = res;
    *bufsize = reslen;
  }
  *resultp = reslen > 0 ? res : *buf;
  *lengthp = reslen;
}

// Each line goes from the locale's encoding to UTF-8, through serbian_to_latin, and back to the
// locale's encoding. In a UTF-8 locale both conversions fall away. The descriptors and the two
// conversion buffers last for the whole run, while the Latin text is allocated and freed per line.
static void process(FILE *stream) {
  const char *locale_code = locale_charset();
  bool need_code_conversion = c_strcasecmp(locale_code, "UTF-8") != 0;
  iconv_t conv_to_utf8 = (iconv_t)(-1);
  iconv_t conv_from_utf8 = (iconv_t)(-1);
  char *buf1 = nullptr, *buf2 = nullptr;
  size_t size1 = 0, size2 = 0;
  const char *message =
      _("Cannot convert from \"%s\" to \"%s\". %s relies on iconv(), and iconv() does not support "
        "this conversion.");
  if (need_code_conversion) {
    // iconv_open takes the target encoding first. Both directions are opened before any input is
    // read, so an unsupported encoding ends the run before any text is written.
    conv_to_utf8 = iconv_open("UTF-8", locale_code);
    if (conv_to_utf8 == (iconv_t)(-1))
      error(EXIT_FAILURE, 0, message, locale_code, "UTF-8", kvo_basename(program_name));
    conv_from_utf8 = iconv_open(locale_code, "UTF-8");
    if (conv_from_utf8 == (iconv_t)(-1))
      error(EXIT_FAILURE, 0, message, "UTF-8", locale_code, kvo_basename(program_name));
  }

  linebuffer lb;
  init_linebuffer(&lb);
  while (read_linebuffer(&lb, stream) != nullptr) {
    const char *line = lb.buffer;
    size_t line_len = lb.length;
    if (need_code_conversion) {
      char *res;
      size_t reslen = 0;
      int err = 0;
      convert_reusing(line, line_len, conv_to_utf8, &buf1, &size1, &res, &reslen, &err);
      if (res == nullptr && err != 0)
        error(EXIT_FAILURE, err, _("input is not valid in \"%s\" encoding"), locale_code);
      // line now points into buf1, which the next round may overwrite or replace, so it must not
      // be kept beyond this round.
      line = res;
      line_len = reslen;
    }
    char *latin;
    size_t latin_len;
    serbian_to_latin(line, line_len, &latin, &latin_len);
    if (!need_code_conversion) {
      fwrite(latin, 1, latin_len, stdout);
    } else {
      char *res;
      size_t reslen = 0;
      int err = 0;
      convert_reusing(latin, latin_len, conv_from_utf8, &buf2, &size2, &res, &reslen, &err);
      if (res == nullptr && err != 0)
        error(EXIT_FAILURE, err,
              _("error while converting from \"%s\" encoding to \"%s\" encoding"), "UTF-8",
              locale_code);
      fwrite(res, 1, reslen, stdout);
    }
    free(latin);
  }
  // Without conversion both descriptors still hold (iconv_t)(-1), which must not be passed to
  // iconv_close.
  if (need_code_conversion) {
    iconv_close(conv_from_utf8);
    iconv_close(conv_to_utf8);
  }
  free(buf1);
  free(buf2);
  destroy_linebuffer(&lb);
}

int main(int argc, char **argv) {
  program_start(argv, PACKAGE, 0);
  bool do_help = false, do_version = false;
  int opt;
  // -h and -V only set flags, so a bad option after them still ends the run with the usage hint,
  // and -V wins when both are given.
  while ((opt = getopt_long(argc, argv, "hV", long_options, nullptr)) != EOF) {
    switch (opt) {
      case 'h':
        do_help = true;
        break;
      case 'V':
        do_version = true;
        break;
      default:
        usage_hint(EXIT_FAILURE);
    }
  }
  if (do_version) {
    print_version_notice(PACKAGE, "2006-2026", "Written by %s and %s.\n",
                         {proper_name_utf8("Danica Petrovic", "Danica Petrovi\xC4\x87"),
                          proper_name("Oskar Lindqvist")});
    exit(EXIT_SUCCESS);
  }
  if (do_help) {
    usage();
    exit(EXIT_SUCCESS);
  }
  // After parsing, optind is the index of the first operand; operands are refused because the text
  // comes from standard input alone.
  if (optind < argc) error(EXIT_FAILURE, 0, _("too many arguments"));
  process(stdin);
  exit(EXIT_SUCCESS);
}
