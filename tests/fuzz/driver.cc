// A small mutation driver for the fuzz targets when libFuzzer is not in use:
// runs every file of the corpus directory, then random mutations of them.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Reads each regular file of one directory into memory, without descending into subdirectories. A
// directory that can't be opened yields an empty list rather than an error.
static std::vector<std::string> load_corpus(const char *dir) {
  std::vector<std::string> corpus;
  DIR *d = opendir(dir);
  if (d == nullptr) return corpus;
  while (struct dirent *e = readdir(d)) {
    std::string p = std::string(dir) + "/" + e->d_name;
    struct stat st;
    // This also drops the "." and ".." entries, which readdir returns as well.
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    corpus.push_back(s.str());
  }
  closedir(d);
  return corpus;
}

int main(int argc, char **argv) {
  long iterations = 2000;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; i++) {
    // 13 is the length of "--iterations=". Any other argument is taken as a corpus directory, and
    // several of them add up.
    if (strncmp(argv[i], "--iterations=", 13) == 0)
      iterations = atol(argv[i] + 13);
    else {
      auto c = load_corpus(argv[i]);
      corpus.insert(corpus.end(), c.begin(), c.end());
    }
  }
  // One empty input keeps the modulo by corpus.size() below from dividing by zero.
  if (corpus.empty()) corpus.push_back("");
  for (auto &c : corpus) LLVMFuzzerTestOneInput((const uint8_t *)c.data(), c.size());
  // The fixed seed repeats the same mutations as long as the corpus is loaded in the same order.
  std::mt19937 rng(12345);
  static const char *tokens[] = {"\"",      "\\",   "\n", "%",  "{",  "}", "(", ")", "#", "msgid ",
                                 "msgstr ", "\xff", "\0", "/*", "*/", "$", "<", ">", "[", "]"};
  for (long it = 0; it < iterations; it++) {
    std::string s = corpus[rng() % corpus.size()];
    int edits = 1 + rng() % 8;
    for (int e = 0; e < edits; e++) {
      // The position may equal the size, which lets the inserting edits append; overwriting and
      // erasing therefore check pos < s.size() first.
      size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
      switch (rng() % 5) {
        case 0:
          if (!s.empty() && pos < s.size()) s[pos] = (char)(rng() & 0xff);
          break;
        case 1:
          if (!s.empty() && pos < s.size()) s.erase(pos, 1 + rng() % 16);
          break;
        case 2:
          s.insert(pos, 1, (char)(rng() & 0xff));
          break;
        case 3: {
          const char *t = tokens[rng() % (sizeof tokens / sizeof *tokens)];
          // strlen is 0 for the "\0" token, so a length of 1 is forced to insert its NUL byte.
          s.insert(pos, t, strlen(t) ? strlen(t) : 1);
          break;
        }
        case 4:
          if (!s.empty()) {
            size_t a = rng() % s.size();
            size_t l = rng() % 64;
            // substr shortens a range that runs past the end and returns a copy, so the string can
            // be inserted into itself.
            s.insert(pos, s.substr(a, l));
          }
          break;
      }
    }
    // Repeated insertions can't push an input beyond 65536 bytes.
    if (s.size() > 1 << 16) s.resize(1 << 16);
    LLVMFuzzerTestOneInput((const uint8_t *)s.data(), s.size());
  }
  return 0;
}
