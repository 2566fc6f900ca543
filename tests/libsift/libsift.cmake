# Unit tests of the pattern matchers.
tralato_unit_tests(libsift sift)
