/*
 * Forks a child that runs the player's start-up on the block and sends the finished report down a
 * pipe. The parent collects that text until end of file or a fixed deadline, then reaps the child.
 * The verdict travels separately from the text, as the child's exit status.
 */
#include "tools/pack/check.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <new>

#include <nlohmann/json.hpp>

#include "tools/pack/commands.h"
#include "tools/pack/layer_table.h"
#include "tools/pack/startup_run.h"

namespace fs = std::filesystem;

namespace {

// The player's start-up takes milliseconds; a run this long hangs.
constexpr int kTimeoutMs = 30000;

// In the child: the table on `out`, and the exit status 0 when it passes.
void WriteAll(int out, const std::string& text) {
  // write() may take fewer bytes than asked, so the loop goes on from what was taken. Status 3 on
  // failure is non-zero, so a report cut short cannot count as passing.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(out, text.data() + done, text.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void DescribeInChild(const std::vector<uint8_t>& block, const Manifest& manifest, bool json, int out) {
  try {
    const StartUpRun run = RunPlayerStartUp(block.data());
    LayerTable table = DescribeLayers(block.data(), run, manifest.files);
    table.warnings.insert(table.warnings.begin(), manifest.warnings.begin(), manifest.warnings.end());
    table.notes = manifest.notes;
    WriteAll(out, json ? FormatLayerJson(table) : FormatLayerTable(table));
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, which exit
    // would run and flush a second time.
    _exit(table.faults() == 0 ? 0 : 1);
  } catch (const std::bad_alloc&) {
    const std::string what = "the check ran out of memory on this template (the process's memory limit is too small)";
    WriteAll(out, json ? nlohmann::ordered_json{{"passes", false}, {"error", what}}.dump(2) + "\n" : what + "\n");
    _exit(1);
  }
}

}  // namespace

CheckReport CheckBlock(const std::vector<uint8_t>& block, const Manifest& manifest, bool json) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return CheckReport{std::string("cannot make a pipe: ") + std::strerror(errno), false};
  const pid_t child = fork();
  if (child < 0) return CheckReport{std::string("cannot start the check: ") + std::strerror(errno), false};
  if (child == 0) {
    close(pipe_ends[0]);
    DescribeInChild(block, manifest, json, pipe_ends[1]);
  }
  // The parent has to drop its own copy of the write end: while it is open, read never reports end
  // of file, even after the child is gone.
  close(pipe_ends[1]);
  std::string text;
  bool hung = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  for (;;) {
    // The time left is measured against one deadline, so a child that writes in small pieces gets
    // no extra time.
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
  // Waiting comes after the pipe is drained. A child with more text than the pipe holds would
  // otherwise block in write while the parent waits for it.
  waitpid(child, &status, 0);
  const auto failed = [json, &text](const std::string& what) {
    // Partial text from the child is dropped for JSON, so that the output stays one valid
    // document; the plain form keeps it above the message.
    if (json) return CheckReport{nlohmann::ordered_json{{"passes", false}, {"error", what}}.dump(2) + "\n", false};
    return CheckReport{text + what + "\n", false};
  };
  // Tested before the signal, because the SIGKILL sent at the deadline would otherwise be reported
  // as a crash.
  if (hung) return failed("the player's start-up does not finish on this template (it ran 30 s)");
  if (WIFSIGNALED(status))
    return failed("the player's start-up crashes on this template (signal " + std::to_string(WTERMSIG(status)) + ": " +
                  strsignal(WTERMSIG(status)) + ")");
  return CheckReport{text, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Result<CheckReport> CheckCommand(const fs::path& file, const CheckOptions& options) {
  Result<BuiltBlock> built = IntroBlock(file, options.manifest);
  if (!built.ok()) return Result<CheckReport>::Fail(built.error);
  return Result<CheckReport>::Ok(CheckBlock(built.value->block, built.value->manifest, options.json));
}
