// What the catalog filters do alike between reading their options and
// starting their work: the informative options and the input file.
#ifndef SRC_FILTER_START_H
#define SRC_FILTER_START_H

// --version (checked first) or --help ends the program successfully: the
// version notice signed by AUTHOR, or what USAGE prints.
void handle_informative_options(bool do_version, bool do_help, const char *author, void (*usage)());

// The input file among the operands ARGV[FIRST..ARGC-1]: "-" (standard
// input) when there is none; more than one is a usage error.
const char *single_input_operand(int argc, char **argv, int first);

// The input file of -i NAME into *INPUT_FILE; a second -i is a usage error.
void set_input_option(const char **input_file, const char *name);

#endif
