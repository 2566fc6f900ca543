// pocompile on arbitrary bytes, once on its lean road and once with
// POCOMPILE_ROAD=general: the status, the diagnostics and every file
// written must be the same.  The options vary with the input's length, so
// that every setting meets every kind of input.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

// A file that cannot be opened gives the same empty string as an empty file. Appending by count
// keeps NUL bytes, which binary catalogs contain.
std::string read_all(const std::string &path) {
  std::string s;
  FILE *fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return s;
  char buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  fclose(fp);
  return s;
}

// Clears one level only: unlink does not remove a subdirectory, and rmdir then fails without
// notice because the directory is not empty.
void remove_tree(const std::string &dir) {
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      unlink((dir + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

// What two runs are compared by. The keys of files are bare names, so the differing temporary
// directories do not count as a difference.
struct outcome {
  int status = -1;
  std::map<std::string, std::string> files;  // outputs, and the captured streams
};

// Works in a fresh directory that is gone again on return. The program is started inside it and
// gets the relative name in.po, so its messages need not contain the random directory name.
outcome run_pocompile(const std::string &input, const std::vector<std::string> &options,
                      bool general) {
  char tmpl[] = "/tmp/pocompile-roads-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) abort();
  std::string dir = tmpl;
  std::string in = dir + "/in.po";
  FILE *fp = fopen(in.c_str(), "wb");
  fwrite(input.data(), 1, input.size(), fp);
  fclose(fp);

  std::vector<std::string> args = {POCOMPILE_PATH};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("in.po");
  std::vector<char *> argv;
  // The pointers refer to the strings in args, so args must not change from here until the spawn;
  // the same holds for env and envp.
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The environment is built from nothing: a POCOMPILE_ROAD set for the fuzzer itself must not
  // reach the lean run.
  std::vector<std::string> env = {"LC_ALL=C"};
  if (general) env.push_back("POCOMPILE_ROAD=general");
  // The sanitizers' settings of the run reach the programs too.
  for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char *v = getenv(name)) env.push_back(std::string(name) + "=" + v);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in the order they were added. The directory change must come first, so that
  // .stdout and .stderr are created there and collected with the outputs.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, ".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, ".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) abort();
  posix_spawn_file_actions_destroy(&fa);
  int status;
  while (waitpid(pid, &status, 0) < 0) {}
  outcome o;
  // A program killed by signal 11 gives 139, so a crash on one road differs from an ordinary
  // failure on the other.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d)) {
      std::string name = e->d_name;
      // The captured streams pass this filter despite their leading dot, which is how diagnostics
      // enter the comparison.
      if (name == "." || name == ".." || name == "in.po") continue;
      o.files[name] = read_all(dir + "/" + name);
    }
    closedir(d);
  }
  remove_tree(dir);
  return o;
}

// An input of 10 bytes gives 10 % 6 = 4, the big-endian set. Without -o the output name is left to
// the program, and the directory scan finds it whatever it is.
std::vector<std::string> options_for(size_t size) {
  switch (size % 6) {
    case 0:
      return {};
    case 1:
      return {"-o", "out.mo"};
    case 2:
      return {"-c", "--statistics", "-o", "out.mo"};
    case 3:
      return {"-f", "-C", "--check-accelerators", "-v", "-o", "out.mo"};
    case 4:
      return {
          "--use-untranslated", "--check-format", "-a", "4", "--endianness=big", "-o", "out.mo"};
    default:
      return {"--no-hash", "--check-header", "--check-domain", "-o", "-"};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> options = options_for(size);
  outcome lean = run_pocompile(input, options, false);
  outcome general = run_pocompile(input, options, true);
  // Map equality covers names as well as bytes, so a file that just one road wrote is also a
  // difference.
  if (lean.status != general.status || lean.files != general.files) {
    fprintf(stderr, "the two roads differ (status %d against %d) on this input:\n%s\n", lean.status,
            general.status, input.c_str());
    for (const auto &[name, bytes] : general.files) {
      auto it = lean.files.find(name);
      if (it == lean.files.end() || it->second != bytes)
        fprintf(stderr, "%s differs:\n--- lean\n%s\n--- general\n%s\n", name.c_str(),
                it == lean.files.end() ? "(missing)" : it->second.c_str(), bytes.c_str());
    }
    abort();
  }
  return 0;
}
