// Scans arbitrary bytes with the Tcl, Perl, PHP, Lua, resource-string-table,
// interface-file, settings-schema and desktop-entry scanners; the first byte
// picks the scanner.  Some of them end the program on malformed input (a
// diagnostic and status 1, by design), so each input is scanned in a child
// process; a child that dies any other way (a signal, a sanitizer report)
// fails the run, with the child's diagnostics shown.  Under libFuzzer a
// child's coverage would be lost, so there the scan runs in-process: input
// that expat rejects is not handed to the XML scanners, and a scan that
// still ends the program ends the fuzzing job quietly (status 0), after
// which libFuzzer's fork mode starts the next one.
#include <expat.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "libtralatosrc/message.h"
#include "libtralatosrc/po-charset.h"
#include "src/xtralato/scanners/x-desktop.h"
#include "src/xtralato/scanners/x-glade.h"
#include "src/xtralato/scanners/x-gsettings.h"
#include "src/xtralato/scanners/x-lua.h"
#include "src/xtralato/scanners/x-perl.h"
#include "src/xtralato/scanners/x-php.h"
#include "src/xtralato/scanners/x-rst.h"
#include "src/xtralato/scanners/x-tcl.h"
#include "src/xtralato/xg-arglist-context.h"
#include "src/xtralato/xg-comment.h"
#include "src/xtralato/xg-encoding.h"
#include "src/xtralato/xtralato.h"

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace {

enum { SANITIZER_DIED = 99 };

void sanitizer_died() { _exit(SANITIZER_DIED); }

struct scanner_entry {
  const char *file_name;
  extract_from_stream_func extract;
  flag_context_list_table_ty *flag_table;
  formatstring_parser *parser1;
  formatstring_parser *parser2;
};

// Indexed by the first byte modulo 8, so that the seeds keep their scanner.
const scanner_entry scanners[8] = {
    {"fuzz.desktop", extract_desktop, nullptr, nullptr, nullptr},
    {"fuzz.rst", extract_rst, nullptr, &formatstring_pascal, nullptr},
    {"fuzz.ui", extract_glade, nullptr, nullptr, nullptr},
    {"fuzz.gschema.xml", extract_gsettings, nullptr, nullptr, nullptr},
    {"fuzz.tcl", extract_tcl, &flag_table_tcl, &formatstring_tcl, nullptr},
    {"fuzz.pl", extract_perl, &flag_table_perl, &formatstring_perl, &formatstring_perl_brace},
    {"fuzz.php", extract_php, &flag_table_php, &formatstring_php, nullptr},
    {"fuzz.lua", extract_lua, &flag_table_lua, &formatstring_lua, nullptr},
};

void scan(const scanner_entry &s, const uint8_t *data, size_t size) {
  xtralato_current_source_encoding = xtralato_global_source_encoding;
  xtralato_current_source_iconv = xtralato_global_source_iconv;
  current_formatstring_parser1 = s.parser1;
  current_formatstring_parser2 = s.parser2;
  current_formatstring_parser3 = nullptr;
  current_literalstring_parser = nullptr;
  FILE *fp = fmemopen(const_cast<uint8_t *>(size > 0 ? data : (const uint8_t *)""),
                      size > 0 ? size : 1, "r");
  if (fp == nullptr) return;
  msgdomain_list *mdlp = msgdomain_list_alloc(true);
  s.extract(fp, s.file_name, s.file_name, s.flag_table, mdlp);
  fclose(fp);
  msgdomain_list_free(mdlp);
}

#ifdef TRALATO_LIBFUZZER
bool well_formed_xml(const uint8_t *data, size_t size) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) abort();
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  bool ok = XML_Parse(parser, (const char *)data, (int)size, XML_TRUE) != XML_STATUS_ERROR;
  XML_ParserFree(parser);
  return ok;
}

bool scanning;

// Registered after libFuzzer's own handler, so it runs first.
void exit_during_scan() {
  if (scanning) _exit(0);
}
#endif

void init_scanners() {
  init_flag_table_tcl();
  init_flag_table_php();
  init_flag_table_lua();
  init_flag_table_perl();
  x_glade_keyword("property");
  x_tcl_keyword("tr:1c,2");
  x_php_keyword("p:1c,2");
  x_lua_keyword("n:1,2");
  x_perl_keyword("%h");
  x_desktop_keyword("X-Note");
  add_all_comments = true;
  xtralato_global_source_encoding = po_charset_canonicalize("ISO-8859-1");
  xtralato_global_source_iconv = iconv_open("UTF-8", "ISO-8859-1");
}

}  // namespace

#ifdef TRALATO_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised;
  if (!initialised) {
    initialised = true;
    init_scanners();
    atexit(exit_during_scan);
  }
  if (size == 0) return 0;
  const scanner_entry &s = scanners[data[0] % 8];
  if ((s.extract == extract_glade || s.extract == extract_gsettings) &&
      !well_formed_xml(data + 1, size - 1))
    return 0;
  scanning = true;
  scan(s, data + 1, size - 1);
  scanning = false;
  return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int stderr_capture = -1;
  if (stderr_capture < 0) {
    stderr_capture = memfd_create("fuzz-stderr", 0);
    if (stderr_capture < 0) abort();
    init_scanners();
  }
  if (size == 0) return 0;
  const scanner_entry &s = scanners[data[0] % 8];
  if (ftruncate(stderr_capture, 0) != 0 || lseek(stderr_capture, 0, SEEK_SET) != 0) abort();
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) abort();
  if (pid == 0) {
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(sanitizer_died);
    dup2(stderr_capture, 2);
    scan(s, data + 1, size - 1);
    _exit(0);
  }
  int status;
  if (waitpid(pid, &status, 0) != pid) abort();
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)) return 0;
  // Show what the child reported, then fail.
  lseek(stderr_capture, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(stderr_capture, buf, sizeof buf)) > 0) fwrite(buf, 1, n, stderr);
  fprintf(stderr, "%s: child ended with status 0x%x\n", s.file_name, status);
  abort();
}
#endif
