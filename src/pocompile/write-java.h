// Writing a domain's messages as a Java ResourceBundle class.
#ifndef SRC_POCOMPILE_WRITE_JAVA_H
#define SRC_POCOMPILE_WRITE_JAVA_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "libtralatosrc/message.h"

// Number of dots of a Java class name NAME, or -1 when it is not one.
int check_resource_name(const char *name);

// The Java String.hashCode of the message's key (msgctxt, 0x04, msgid when
// it has a context), made non-negative.
uint32_t msgid_hashcode(const message *mp);

// The open-addressing table size for the --java2 layout: the cheapest size
// from n to 3n; *collisionp tells whether lookups must probe.
uint32_t compute_hashsize(const message_list *mlp, bool *collisionp);

struct table_item {
  uint32_t index;
  const message *mp;
};
std::vector<table_item> compute_table_items(const message_list *mlp, uint32_t hashsize);

// The whole source of class CLASS_NAME (package included) for MLP, whose
// strings are UTF-8.
void write_java_code(FILE *stream, const char *class_name, message_list *mlp, bool assume_java2);

// Writes MLP as the class RESOURCE_NAME (default "Messages") + "_" +
// LOCALE_NAME below DIRECTORY: compiled to a .class file, or the .java
// source with OUTPUT_SOURCE.  CANONICAL_ENCODING is the list's charset, or
// null to take the header's.  0 on success (an empty list writes nothing),
// 1 after reporting a failure.
int msgdomain_write_java(message_list *mlp, const char *canonical_encoding,
                         const char *resource_name, const char *locale_name, const char *directory,
                         bool assume_java2, bool output_source, bool verbose);

#endif
