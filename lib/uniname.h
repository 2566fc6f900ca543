// Unicode character names: unicode_name_character (name) gives the code
// point of the character of that name, or UNINAME_INVALID (0xFFFF) when no
// character has it.  Provided by libunistring, which the utility library
// links for its users.
#ifndef TRALATOLIB_UNINAME_H
#define TRALATOLIB_UNINAME_H
#include <uniname.h>
#endif
