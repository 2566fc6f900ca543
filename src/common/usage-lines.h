// Help lines that several programs print alike.
#ifndef SRC_USAGE_LINES_H
#define SRC_USAGE_LINES_H

// The help lines of the input syntax options (-P, --stringtable-input),
// worded for one input file or for SEVERAL_FILES.
void print_input_syntax_usage(bool several_files);

#endif
