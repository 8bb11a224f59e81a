#pragma once
// A program of this build run as a child process, for tests that need a real
// process end: a normal exit, or SIGKILL at a moment the test chooses.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace varnio::testing {

class ChildProcess {
 public:
  // Starts `argv` (argv[0] is the program's path) with its standard output
  // going into a pipe that finish() reads.
  explicit ChildProcess(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);  // the program is missing: the test sees exit status 127
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~ChildProcess() {
    if (pid_ > 0) kill_now();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // SIGKILL, as a crash or a power cut would end it; then waits for the end.
  struct Ended;
  Ended kill_now();

  // Reads its output to the end and waits for it to exit. `status` is the
  // exit status, or 128 + the signal that ended it.
  struct Ended {
    int status = 0;
    std::string output;
  };
  Ended finish() {
    Ended ended;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out_, buffer, sizeof buffer)) > 0) ended.output.append(buffer, static_cast<size_t>(got));
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    ended.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return ended;
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
};

inline ChildProcess::Ended ChildProcess::kill_now() {
  ::kill(pid_, SIGKILL);
  return finish();
}

}  // namespace varnio::testing
