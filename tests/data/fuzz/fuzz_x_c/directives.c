#line 12 "gen.c"
# 40
#define X tralato("in macro") \
  "cont"
??=define Y
f("ctx|text", "ctx|texts");
g("c", "m", 3);
h("%n items", "ctx", n);
"a" "b" PRIu64 L"wide";
