// Plural-Forms values of common languages, for new catalogs.
#include "libtralatosrc/plural-exp.h"

// Yields 0 for exactly one item and 1 for any other count, zero included. The comparison's own
// result, 0 or 1, is the form number, so no ?: is needed.
#define GERMANIC "nplurals=2; plural=(n != 1);"
// The constant 0 picks the single form for every count, which stays below nplurals=1.
#define NONE "nplurals=1; plural=0;"
// The n%100 tests take the teens out of the last-digit rules: 21 gives form 0 and 22 form 1, but
// 11 and 12 both fall through to form 2.
#define EAST_SLAVIC                                                                    \
  "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || " \
  "n%100>=20) ? 1 : 2);"

// In each row the largest form number that the formula yields must stay below its nplurals, the
// rule that check_plural_eval enforces. Arabic needs all six: 0, 1 and 2 have their own forms, 103
// gives 3, 111 gives 4, and 100 gives 5 because n%100 is 0.
const plural_table_entry plural_table[] = {
    {"ja", "Japanese", NONE},
    {"vi", "Vietnamese", NONE},
    {"ko", "Korean", NONE},
    {"zh", "Chinese", NONE},
    {"th", "Thai", NONE},
    {"id", "Indonesian", NONE},
    {"ms", "Malay", NONE},
    {"en", "English", GERMANIC},
    {"de", "German", GERMANIC},
    {"nl", "Dutch", GERMANIC},
    {"sv", "Swedish", GERMANIC},
    {"da", "Danish", GERMANIC},
    {"no", "Norwegian", GERMANIC},
    {"nb", "Norwegian Bokmal", GERMANIC},
    {"nn", "Norwegian Nynorsk", GERMANIC},
    {"fo", "Faroese", GERMANIC},
    {"es", "Spanish", GERMANIC},
    {"pt", "Portuguese", GERMANIC},
    {"it", "Italian", GERMANIC},
    {"bg", "Bulgarian", GERMANIC},
    {"el", "Greek", GERMANIC},
    {"fi", "Finnish", GERMANIC},
    {"et", "Estonian", GERMANIC},
    {"he", "Hebrew", GERMANIC},
    {"eo", "Esperanto", GERMANIC},
    {"hu", "Hungarian", GERMANIC},
    {"tr", "Turkish", GERMANIC},
    {"ca", "Catalan", GERMANIC},
    {"eu", "Basque", GERMANIC},
    {"af", "Afrikaans", GERMANIC},
    {"gl", "Galician", GERMANIC},
    {"is", "Icelandic", "nplurals=2; plural=(n%10!=1 || n%100==11);"},
    {"mk", "Macedonian", "nplurals=2; plural=(n==1 || n%10==1 ? 0 : 1);"},
    {"pt_BR", "Brazilian", "nplurals=2; plural=(n > 1);"},
    {"fr", "French", "nplurals=2; plural=(n > 1);"},
    {"lv", "Latvian", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);"},
    {"ga", "Irish", "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;"},
    {"ro", "Romanian",
     "nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;"},
    {"lt", "Lithuanian",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : "
     "2);"},
    {"ru", "Russian", EAST_SLAVIC},
    {"uk", "Ukrainian", EAST_SLAVIC},
    {"be", "Belarusian", EAST_SLAVIC},
    {"sr", "Serbian", EAST_SLAVIC},
    {"hr", "Croatian", EAST_SLAVIC},
    {"bs", "Bosnian", EAST_SLAVIC},
    {"cs", "Czech", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {"sk", "Slovak", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {"pl", "Polish",
     "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"sl", "Slovenian",
     "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);"},
    {"ar", "Arabic",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
     "n%100>=11 ? 4 : 5);"},
};
// Computed here because the header declares the array without a bound, so sizeof cannot be applied
// to it elsewhere. The table has no end marker, so loops over it need this count.
const size_t plural_table_size = sizeof plural_table / sizeof plural_table[0];
