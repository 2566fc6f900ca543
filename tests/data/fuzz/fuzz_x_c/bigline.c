#line 2147483646 "big.c"
tralato("a");


tralato("b");
"open
