// Reading catalogs through helper programs in other runtimes (Java, C#,
// Tcl) that print what they load as PO text on standard output.
#ifndef SRC_PODECOMPILE_READ_HELPER_H
#define SRC_PODECOMPILE_READ_HELPER_H

#include "libtralatosrc/message.h"

// Runs PROG_PATH with ARGV (null-terminated; PROGNAME names it in
// diagnostics), its standard input from PROG_STDIN (null: ours), its
// diagnostics on our standard error, and reads the PO text it writes.  The
// whole output is taken before the status is looked at, so a helper that
// fails is reported by its status, not by the syntax errors of what it left
// half-written.  Returns the child's exit status; *RESULT gets the catalog
// only when it is 0.  Syntax errors in the output are fatal and name the
// file "(pipe)".
int run_helper_reading_po(const char *progname, const char *prog_path, const char *const *argv,
                          const char *prog_stdin, msgdomain_list **result);

// The runner handed to the Java and C# starters of the utility library:
// PRIVATE_DATA is a msgdomain_list ** that receives the catalog.  A nonzero
// exit status of the helper is fatal.  Returns false (success).
bool execute_and_read_po_output(const char *progname, const char *prog_path,
                                const char *const *argv, void *private_data);

// podecompile --java: the class RESOURCE_NAME (default "Messages") +
// "_" + LOCALE_NAME, found through $TRALATOJAR's class path.
msgdomain_list *msgdomain_read_java(const char *resource_name, const char *locale_name,
                                    bool verbose);

// podecompile --csharp: the satellite assembly
// DIRECTORY/<culture>/<resource>.resources.dll (RESOURCE_NAME default
// "Messages"), dumped by podecompile.net.exe in $TRALATOCSHARPEXEDIR.
msgdomain_list *msgdomain_read_csharp(const char *resource_name, const char *locale_name,
                                      const char *directory, bool verbose);

// podecompile --csharp-resources: appends the entries of the .resources
// file FILE_NAME ("-": standard input) to MLP.
void read_resources_file(message_list *mlp, const char *file_name, bool verbose);

// podecompile --tcl: DIRECTORY/<locale>.msg through the Tcl script
// podecompile.tcl in $TRALATODATADIR.
msgdomain_list *msgdomain_read_tcl(const char *locale_name, const char *directory, bool verbose);

#endif
