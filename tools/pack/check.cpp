#include "tools/pack/check.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <new>

#include "tools/pack/commands.h"
#include "tools/pack/layer_table.h"
#include "tools/pack/startup_run.h"

namespace fs = std::filesystem;

namespace {

// The player's start-up takes milliseconds; a run this long hangs.
constexpr int kTimeoutMs = 30000;

// In the child: the table on `out`, and the exit status 0 when it passes.
void WriteAll(int out, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(out, text.data() + done, text.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void DescribeInChild(const std::vector<uint8_t>& block, int out) {
  try {
    const StartUpRun run = RunPlayerStartUp(block.data());
    const LayerTable table = DescribeLayers(block.data(), run);
    WriteAll(out, FormatLayerTable(table));
    _exit(table.faults() == 0 ? 0 : 1);
  } catch (const std::bad_alloc&) {
    WriteAll(out, "the check ran out of memory on this template (the process's memory limit is too small)\n");
    _exit(1);
  }
}

}  // namespace

CheckReport CheckBlock(const std::vector<uint8_t>& block) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return CheckReport{std::string("cannot make a pipe: ") + std::strerror(errno), false};
  const pid_t child = fork();
  if (child < 0) return CheckReport{std::string("cannot start the check: ") + std::strerror(errno), false};
  if (child == 0) {
    close(pipe_ends[0]);
    DescribeInChild(block, pipe_ends[1]);
  }
  close(pipe_ends[1]);
  std::string text;
  bool hung = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd wait_for{pipe_ends[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&wait_for, 1, static_cast<int>(left.count())) == 0) {
      hung = true;
      kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (hung) return CheckReport{"the player's start-up does not finish on this template (it ran 30 s)\n", false};
  if (WIFSIGNALED(status))
    return CheckReport{text + "the player's start-up crashes on this template (signal " + std::to_string(WTERMSIG(status)) +
                           ": " + strsignal(WTERMSIG(status)) + ")\n",
                       false};
  return CheckReport{text, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Result<CheckReport> CheckCommand(const fs::path& file) {
  Result<std::vector<uint8_t>> block = IntroBlock(file);
  if (!block.ok()) return Result<CheckReport>::Fail(block.error);
  return Result<CheckReport>::Ok(CheckBlock(*block.value));
}
