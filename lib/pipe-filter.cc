/*
 * Runs a child with its standard input and output on pipes and moves data between them and the
 * caller's callbacks in one poll loop. The loop lasts until the child's output ends, while the
 * input side may close earlier; then the child is waited for and its status returned. SIGPIPE is
 * ignored from before the child is started until it has been waited for, and each return restores
 * the saved disposition.
 */
#include "lib/pipe-filter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <error.h>

#include "lib/spawn-pipe.h"
#include "lib/wait-process.h"
#include "libmoro/libmoro.h"

int pipe_filter_ii_execute(const char *progname, const char *prog_path,
                           const char *const *prog_argv, bool null_stderr, bool exit_on_error,
                           prepare_write_fn prepare_write, done_write_fn done_write,
                           prepare_read_fn prepare_read, done_read_fn done_read,
                           void *private_data) {
  // Writes to a child that went away must fail with EPIPE, not kill us,
  // whatever the caller's SIGPIPE disposition is.
  struct sigaction ignore, saved;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ignore.sa_flags = 0;
  sigaction(SIGPIPE, &ignore, &saved);

  int fd[2];
  pid_t child =
      create_pipe_bidi(progname, prog_path, prog_argv, null_stderr, true, exit_on_error, fd);
  if (child < 0) {
    sigaction(SIGPIPE, &saved, nullptr);
    return -1;
  }
  int rfd = fd[0], wfd = fd[1];
  // A blocking write of a large block would stall while the child is itself stuck writing output
  // that nobody reads. Non-blocking, write takes what fits and the loop gets back to reading.
  fcntl(rfd, F_SETFL, fcntl(rfd, F_GETFL) | O_NONBLOCK);
  fcntl(wfd, F_SETFL, fcntl(wfd, F_GETFL) | O_NONBLOCK);

  int io_errno = 0;
  const char *io_failure = nullptr;
  while (rfd >= 0) {
    struct pollfd fds[2];
    int n = 0;
    fds[n++] = {rfd, POLLIN, 0};
    int wi = -1;
    if (wfd >= 0) {
      wi = n;
      fds[n++] = {wfd, POLLOUT, 0};
    }
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      io_errno = errno;
      io_failure = "poll";
      break;
    }
    // POLLERR and POLLHUP lead to the write too, which then fails with EPIPE if the child has
    // closed its input.
    if (wi >= 0 && (fds[wi].revents & (POLLOUT | POLLERR | POLLHUP))) {
      size_t count = 0;
      // Asked anew each round, so after a short write or EAGAIN the callback has to offer the
      // remaining bytes again; done_write tells it how many were taken.
      const void *buf = prepare_write(&count, private_data);
      if (buf == nullptr || count == 0) {
        // Closing the pipe is what gives the child end of file on its input.
        close(wfd);
        wfd = -1;
      } else {
        ssize_t w = write(wfd, buf, count);
        if (w > 0) {
          done_write(const_cast<void *>(buf), (size_t)w, private_data);
        } else if (w < 0 && errno == EPIPE) {
          // The child stopped reading; its output and status tell the rest.
          close(wfd);
          wfd = -1;
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          io_errno = errno;
          io_failure = _("write to %s subprocess failed");
          break;
        }
      }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      size_t room = 0;
      void *buf = prepare_read(&room, private_data);
      if (buf == nullptr || room == 0) abort();  // the callback must offer room
      ssize_t r = read(rfd, buf, room);
      if (r > 0) {
        done_read(buf, (size_t)r, private_data);
      } else if (r == 0) {
        close(rfd);
        rfd = -1;
      } else if (errno != EAGAIN && errno != EINTR) {
        io_errno = errno;
        io_failure = _("read from %s subprocess failed");
        break;
      }
    }
  }
  // Once the output has ended, further input has nowhere to go.
  if (wfd >= 0) close(wfd);
  if (rfd >= 0) close(rfd);
  if (io_failure != nullptr) {
    // Do not wait for a child that may be blocked writing to us.
    kill(child, SIGTERM);
    wait_subprocess(child, progname, true, true, true, false, nullptr);
    sigaction(SIGPIPE, &saved, nullptr);
    error(exit_on_error ? EXIT_FAILURE : 0, io_errno, io_failure, progname);
    // The calls above may have changed errno, so the saved value is put back for the caller.
    errno = io_errno;
    return -1;
  }
  int termsig = 0;
  int status = wait_subprocess(child, progname, false, null_stderr, true, exit_on_error, &termsig);
  sigaction(SIGPIPE, &saved, nullptr);
  if (status != 0 && termsig == 0) {
    error(exit_on_error ? EXIT_FAILURE : 0, 0, _("%s subprocess failed with exit code %d"),
          progname, status);
  }
  return status;
}
