#include "libtralatosrc/message.h"

const char *const format_language[NFORMATS] = {
    "c",         "objc",    "sh",         "python", "python-brace", "lisp",
    "qlisp",     "librep",  "scheme",     "smalltalk", "java",      "csharp",
    "awk",       "pascal",  "ycp",        "tcl",    "perl",         "perl-brace",
    "php",       "zorc-internal", "zorf-internal", "qt", "qt-plural", "kde",
    "boost",     "lua",     "javascript"};

const char *const format_language_pretty[NFORMATS] = {
    "C",         "Objective C", "Shell",   "Python", "Python brace", "Lisp",
    "QuilloLisp", "librep",     "Scheme",  "Smalltalk", "Java",      "C#",
    "awk",       "Object Pascal", "YCP",   "Tcl",    "Perl",         "Perl brace",
    "PHP",       "ZORC internal", "ZORF internal", "Qt", "Qt plural", "KDE",
    "Boost",     "Lua",     "JavaScript"};

bool possible_format_p(format_flag f) {
  return f == format_yes || f == format_yes_according_to_context || f == format_possible;
}
