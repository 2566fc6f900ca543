// Work to do when the program is ended by a terminating signal (hang-up,
// interrupt, quit, termination, alarm): removing temporary
// files, killing children that must not outlive the program.
#ifndef TRALATOLIB_FATAL_SIGNAL_H
#define TRALATOLIB_FATAL_SIGNAL_H
// Registers ACTION, which runs inside a signal handler: it may only use
// async-signal-safe calls (unlink, rmdir, kill...) and must not allocate.
// The signal then ends the program as it would have.  Signals that the
// program ignores or handles itself are left alone.  At most a few actions
// (one per module) can be registered.
void at_fatal_signal(void (*action)());
// Runs the registered actions: for a handler of another signal that ends
// the program itself (async-signal-safe, like the actions).
void run_fatal_signal_actions();
#endif
