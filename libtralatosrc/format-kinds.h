// The format kinds in their fixed order, each with its flag word ("KIND" in
// "KIND-format"), its name for diagnostics and, by its identifier, its
// parser formatstring_<id>.  The enum format_index, the name tables and the
// parser table are all generated from this one list, so they cannot drift
// apart; adding a kind means adding a row here and defining its parser.
#ifndef TRALATOSRC_FORMAT_KINDS_H
#define TRALATOSRC_FORMAT_KINDS_H

#define TRALATO_FORMAT_KINDS(X)                      \
  X(c, "c", "C")                                     \
  X(objc, "objc", "Objective C")                     \
  X(sh, "sh", "Shell")                               \
  X(python, "python", "Python")                      \
  X(python_brace, "python-brace", "Python brace")    \
  X(lisp, "lisp", "Lisp")                            \
  X(qlisp, "qlisp", "QuilloLisp")                    \
  X(librep, "librep", "librep")                      \
  X(scheme, "scheme", "Scheme")                      \
  X(smalltalk, "smalltalk", "Smalltalk")             \
  X(java, "java", "Java")                            \
  X(csharp, "csharp", "C#")                          \
  X(awk, "awk", "awk")                               \
  X(pascal, "pascal", "Object Pascal")               \
  X(ycp, "ycp", "YCP")                               \
  X(tcl, "tcl", "Tcl")                               \
  X(perl, "perl", "Perl")                            \
  X(perl_brace, "perl-brace", "Perl brace")          \
  X(php, "php", "PHP")                               \
  X(zorc_internal, "zorc-internal", "ZORC internal") \
  X(zorf_internal, "zorf-internal", "ZORF internal") \
  X(qt, "qt", "Qt")                                  \
  X(qt_plural, "qt-plural", "Qt plural")             \
  X(kde, "kde", "KDE")                               \
  X(boost, "boost", "Boost")                         \
  X(lua, "lua", "Lua")                               \
  X(javascript, "javascript", "JavaScript")

#endif
