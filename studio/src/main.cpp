// kantel-studio: compiles a score, serves a page on loopback that draws,
// plays and traces it, and compiles again whenever one of its files is saved.
#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kantel/version.h"
#include "server.h"
#include "session.h"
#include "synth.h"
#include "watcher.h"

namespace {

const char kUsage[] =
    "usage: kantel-studio score.mml [--port N] [--soundfont FILE.sf2]\n"
    "  Serves a page at http://127.0.0.1:N/ that shows, plays and traces the score,\n"
    "  and compiles it again whenever it or one of its include files is saved.\n"
    "  --port 0 (the default) picks a free port. The studio never writes a file.\n"
    "  --version prints the version of the compiler it runs.\n";

struct Args {
  std::string score;
  int port = 0;
  std::string soundfont;
};

bool parse_port(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

// False (after the message) when the command line is not one the studio takes.
bool parse_args(int argc, char** argv, Args& args) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--version") {
      std::printf("kantel-studio %s\n", kantel::version());
      std::exit(0);
    } else if (a == "--port" && has_value) {
      if (!parse_port(argv[++i], args.port)) {
        std::fprintf(stderr, "kantel-studio: bad port '%s'\n", argv[i]);
        return false;
      }
    } else if (a == "--soundfont" && has_value) {
      args.soundfont = argv[++i];
    } else if (a.rfind("--", 0) == 0 || !args.score.empty()) {
      std::fputs(kUsage, stderr);
      return false;
    } else {
      args.score = a;
    }
  }
  if (args.score.empty()) std::fputs(kUsage, stderr);
  return !args.score.empty();
}

// Ctrl-C and SIGTERM end the server from a thread of their own, not from a
// signal handler, where stopping it would not be safe.
void block_stop_signals(sigset_t& set) {
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse_args(argc, argv, args)) return 2;
  std::filesystem::path score = args.score;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(score, ec) && score.extension().empty()) score += ".mml";
  if (!std::filesystem::is_regular_file(score, ec)) {
    std::fprintf(stderr, "kantel-studio: cannot read '%s'\n", score.c_str());
    return 1;
  }
  // Big buffers (a score's MIDI file and packed form) are mapped on their
  // own and given back when freed, not kept in the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  sigset_t stop_signals;
  block_stop_signals(stop_signals);  // before any thread starts, so all inherit it
  try {
    studio::Synth synth(args.soundfont);
    studio::Session session(score, synth);
    session.recompile();
    studio::Watcher watcher([&] { return session.files(); }, [&] { session.recompile(); });
    studio::WebServer server(session);
    server.bind("127.0.0.1", args.port);
    server.bind_also("::1");
    std::thread stopper([&] {
      int sig = 0;
      sigwait(&stop_signals, &sig);
      server.stop();
    });
    std::printf("kantel-studio: %s at %s\n", score.filename().c_str(), server.url().c_str());
    if (!synth.status().available)
      std::printf("kantel-studio: no sound; install %s\n", synth.status().missing.c_str());
    std::fflush(stdout);
    server.run();
    pthread_kill(stopper.native_handle(), SIGTERM);  // when run() ended by itself
    stopper.join();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kantel-studio: %s\n", e.what());
    return 1;
  }
  return 0;
}
