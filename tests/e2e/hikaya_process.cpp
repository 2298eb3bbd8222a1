/*
 * Starts the built program through pipe, fork and execv, and turns what it leaves behind into
 * values a test can compare. One launcher collects a whole run's output and exit code, the other
 * hands back a child still running. Text from standard output goes through ParseDumps to
 * FindObject, which looks up one widget by path. Screenshots take a separate path: loaded as RGBA
 * bytes, shrunk, then either saved as a golden or counted against one.
 */
#include "tests/e2e/hikaya_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace testing_support {

int StartHikayaUntilFirstDump(const std::vector<std::string>& args, int& stdoutFd) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string binary = std::string(HIKAYA_BINARY_DIR) + "/main/hikaya";
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer into the strings of `all`, so that vector must not change before execv.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // With the parent's copy of the write end closed, read reports end of file if the child dies
  // before any dump, instead of waiting forever.
  close(out[1]);
  stdoutFd = out[0];
  if (pid < 0) return -1;
  std::string seen;
  char c = 0;
  while (seen.find("{\"scene\"") == std::string::npos && read(stdoutFd, &c, 1) == 1) seen += c;
  // The rest of the dump's line too: a dump longer than the pipe holds (a reader page with its
  // captions) would leave the program blocked writing it, deaf to the signal sent next.
  while (c != '\n' && read(stdoutFd, &c, 1) == 1) {
  }
  return pid;
}

std::string BuiltResources() { return std::string(HIKAYA_BINARY_DIR) + "/resources"; }

ProcessResult RunHikaya(const std::vector<std::string>& args, const std::string& input) {
  ProcessResult result;
  const std::string binary = std::string(HIKAYA_BINARY_DIR) + "/main/hikaya";
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must drop in[1] too: while it held a write end of its own standard input, it would
    // never see end of file there.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Feed stdin and read both outputs together so a chatty child never blocks on a full pipe.
  size_t written = 0;
  if (input.empty()) close(in[1]);
  bool inOpen = !input.empty(), outOpen = true, errOpen = true;
  // POLLOUT promises room for some bytes, not for all the remaining input; a blocking write could
  // stall here while the child waits for its output to be read.
  if (inOpen) fcntl(in[1], F_SETFL, O_NONBLOCK);
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    // The set is rebuilt each round, so closed pipes drop out. revents starts at 0, so a poll
    // interrupted by a signal finds nothing to handle and simply repeats.
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inOpen) fds[n++] = {in[1], POLLOUT, 0};
    if (poll(fds, n, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = write(in[1], input.data() + written, input.size() - written);
        if (w > 0) written += size_t(w);
        if (w < 0 || written == input.size()) {
          close(in[1]);
          inOpen = false;
        }
        continue;
      }
      char buf[4096];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      std::string& target = fds[i].fd == out[0] ? result.out : result.err;
      if (r > 0) {
        target.append(buf, size_t(r));
      } else {
        close(fds[i].fd);
        (fds[i].fd == out[0] ? outOpen : errOpen) = false;
      }
    }
  }
  if (inOpen) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal reports 128 plus its number, as a shell does: SIGSEGV (11) gives
  // 139. A failed execv gives 127.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

Pixels LoadPng(const std::string& path) {
  Pixels p;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return p;
  p.w = s->w, p.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    // SDL may pad rows, so pitch can exceed w * 4; copying row by row keeps rgba tightly packed,
    // as Pixels::at expects.
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    p.rgba.insert(p.rgba.end(), row, row + s->w * 4);
  }
  SDL_FreeSurface(s);
  return p;
}

Pixels Reduce(const Pixels& full, int factor) {
  factor = std::max(1, factor);
  Pixels out;
  // Leftover columns and rows are dropped: 1280x800 by 3 gives 426x266, ignoring the last two of
  // each.
  out.w = full.w / factor;
  out.h = full.h / factor;
  out.rgba.resize(size_t(out.w) * size_t(out.h) * 4);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx) sum += full.at(x * factor + dx, y * factor + dy)[c];
        out.rgba[(size_t(y) * size_t(out.w) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / (factor * factor));
      }
  return out;
}

bool SavePng(const Pixels& pixels, const std::string& path) {
  // The surface borrows the pixel buffer without copying it, so `pixels` must outlive it; freeing
  // the surface leaves the buffer alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.rgba.data()), pixels.w, pixels.h,
                                                      32, pixels.w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

size_t DifferingPixels(const Pixels& a, const Pixels& b, int tolerance) {
  size_t off = 0;
  const size_t n = std::min(a.rgba.size(), b.rgba.size());
  for (size_t i = 0; i + 3 < n; i += 4) {
    int diff = 0;
    // The largest of the red, green and blue differences decides, and alpha is ignored. With
    // tolerance 40, a difference of 40 passes and 41 counts.
    for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    if (diff > tolerance) ++off;
  }
  return off;
}

std::vector<rapidjson::Document> ParseDumps(const std::string& out) {
  std::vector<rapidjson::Document> dumps;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '{') continue;
    dumps.emplace_back();
    // A line that fails to parse still adds a document, left null, which FindObject answers with
    // nullptr.
    dumps.back().Parse(line.c_str());
  }
  return dumps;
}

// The result points into `dump` and is valid only while that document lives; if paths repeat, the
// first entry wins.
const rapidjson::Value* FindObject(const rapidjson::Document& dump, const std::string& path) {
  if (!dump.IsObject() || !dump.HasMember("objects")) return nullptr;
  for (const auto& o : dump["objects"].GetArray())
    if (path == o["path"].GetString()) return &o;
  return nullptr;
}

}  // namespace testing_support
