#include "lib/fatal-signal.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

enum { max_actions = 8 };
static std::atomic<void (*)()> actions[max_actions];
static bool installed = false;

// SIGPIPE is not among them: programs that feed children ignore it, and a
// handler here would stop them from doing so.
static const int fatal_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM};

void run_fatal_signal_actions() {
  for (int i = 0; i < max_actions; i++) {
    void (*action)() = actions[i].load();
    if (action != nullptr) action();
  }
}

static void on_fatal_signal(int sig) {
  run_fatal_signal_actions();
  signal(sig, SIG_DFL);
  raise(sig);
}

void at_fatal_signal(void (*action)()) {
  int i = 0;
  while (i < max_actions && actions[i].load() != nullptr) i++;
  if (i == max_actions) abort();  // more modules than foreseen
  actions[i].store(action);
  if (installed) return;
  installed = true;
  for (int sig : fatal_signals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    for (int other : fatal_signals) sigaddset(&sa.sa_mask, other);
    sigaction(sig, &sa, nullptr);
  }
}
