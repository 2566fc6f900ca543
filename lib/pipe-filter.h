// Running a filter program over data held in memory: the caller feeds the
// child's standard input and collects its standard output through four
// callbacks, both directions interleaved with non-blocking descriptors, so
// that neither pipe can fill up and deadlock whatever the sizes.
#ifndef TRALATOLIB_PIPE_FILTER_H
#define TRALATOLIB_PIPE_FILTER_H
#include <cstddef>

// The next bytes to send: *NUM_BYTES_P of them at the result; null or a
// count of 0 when the input is complete (the child's standard input is then
// closed).
typedef const void *(*prepare_write_fn)(size_t *num_bytes_p, void *private_data);
// NUM_BYTES_WRITTEN bytes of the block at DATA_WRITTEN were taken.
typedef void (*done_write_fn)(void *data_written, size_t num_bytes_written, void *private_data);
// Room for output: *NUM_BYTES_P (> 0) bytes at the result.
typedef void *(*prepare_read_fn)(size_t *num_bytes_p, void *private_data);
// NUM_BYTES_READ bytes arrived at DATA_READ.
typedef void (*done_read_fn)(void *data_read, size_t num_bytes_read, void *private_data);

// Runs PROG_PATH with PROG_ARGV (see spawn-pipe.h), standard error
// inherited unless NULL_STDERR, and returns after the child's output has
// ended and the child has exited.  The result is 0 when the child ran and
// exited with status 0; otherwise the failure (cannot start, read or write
// error, death by signal, nonzero exit status "%s subprocess failed with
// exit code %d") is reported, and is fatal with EXIT_ON_ERROR; without it
// the result is the child's nonzero status or -1.  A child that stops
// reading its input early is not an error in itself; SIGPIPE never kills
// the caller.
int pipe_filter_ii_execute(const char *progname, const char *prog_path,
                           const char *const *prog_argv, bool null_stderr, bool exit_on_error,
                           prepare_write_fn prepare_write, done_write_fn done_write,
                           prepare_read_fn prepare_read, done_read_fn done_read,
                           void *private_data);
#endif
