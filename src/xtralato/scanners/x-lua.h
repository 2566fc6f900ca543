// The scanner for Lua.
#ifndef X_LUA_H
#define X_LUA_H

#include <cstdio>

#include "libtralatosrc/message.h"
#include "src/xtralato/xg-arglist-context.h"

void extract_lua(FILE *fp, const char *real_filename, const char *logical_filename,
                 flag_context_list_table_ty *flag_table, msgdomain_list *mdlp);

// -k WORD, or -k alone (null: no default keywords).
void x_lua_keyword(const char *name);
// -a
void x_lua_extract_all();

void init_flag_table_lua();

#endif
