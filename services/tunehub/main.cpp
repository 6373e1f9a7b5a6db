// tunehub: the catalogue application server of the karaoke rooms.
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "demo.h"
#include "server.h"

namespace {

const char kUsage[] =
    "Usage: tunehub --database FILE [options]\n"
    "       tunehub --make-demo FILE [--songs N] [--videos PATH]... [--photos FILE]\n"
    "       tunehub --make-empty FILE\n"
    "\n"
    "Serves the song catalogue in FILE (SQLite) to the room clients.\n"
    "\n"
    "  -d, --database FILE      the catalogue database\n"
    "  -a, --address ADDR       IPv4 address to listen on (default 0.0.0.0)\n"
    "  -p, --port N             TCP port (default 211; below 1024 needs root)\n"
    "  -l, --log FILE           append one line per request to FILE\n"
    "      --max-connections N  room connections served at once (default 256)\n"
    "      --query-ms N         most processor time one statement runs (default 2000)\n"
    "      --max-rows N         largest result in rows (default 200000)\n"
    "      --make-demo FILE     build the demo catalogue in FILE and exit\n"
    "      --make-empty FILE    create an empty catalogue (tables and indexes) in\n"
    "                           FILE for importing a venue's songs, and exit\n"
    "      --songs N            songs in the demo catalogue (default 3000)\n"
    "      --videos PATH        a demo video, or a folder of them (*.mpg), for the\n"
    "                           songs' paths; may be given more than once\n"
    "      --photos FILE        the demo photos' list (Photo/demo/singers.txt)\n"
    "  -h, --help               show this text\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "tunehub: %s\n", message.c_str());
  return 2;
}

bool ParseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Answers of up to a few megabytes are built and freed all the time, by
  // hundreds of connection threads. Left to itself the allocator gives each
  // one back to the system as it is freed (unmapping it, or trimming the
  // arena it came from), and every such return flushes the address
  // translations of every processor running the server's threads; the next
  // answer faults the same memory in afresh. Kept in the arenas they are
  // reused. What the arenas can keep is bounded by what the server's
  // budgets let it hold at once.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Each connection has a thread, and the allocator would give each new
  // thread an arena of its own, up to eight a core: when a whole venue
  // connects at once, every one of them is fresh memory faulted in while
  // the first answers are made, all growing under the process's one lock
  // on its memory map. An arena a core is shared by few threads at a time,
  // since a connection allocates a few large buffers a statement.
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
  tunehub::ServerOptions options;
  tunehub::DemoOptions demo;
  bool make_demo = false;
  std::string make_empty;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    long n = 0;
    if (arg == "-d" || arg == "--database") {
      if (!(v = value())) return Fail("option " + arg + " needs a file");
      options.database = v;
    } else if (arg == "-a" || arg == "--address") {
      if (!(v = value())) return Fail("option " + arg + " needs an address");
      options.address = v;
    } else if (arg == "-p" || arg == "--port") {
      if (!(v = value()) || !ParseNumber(v, 0, 65535, n))
        return Fail("option " + arg + " needs a port number from 0 to 65535");
      options.port = static_cast<int>(n);
    } else if (arg == "-l" || arg == "--log") {
      if (!(v = value())) return Fail("option " + arg + " needs a file");
      options.log_path = v;
    } else if (arg == "--max-connections") {
      if (!(v = value()) || !ParseNumber(v, 1, 100000, n))
        return Fail("option " + arg + " needs a number from 1 to 100000");
      options.max_connections = static_cast<int>(n);
    } else if (arg == "--query-ms") {
      if (!(v = value()) || !ParseNumber(v, 1, 600000, n))
        return Fail("option " + arg + " needs a number of milliseconds");
      options.limits.run_ms = static_cast<int>(n);
    } else if (arg == "--max-rows") {
      if (!(v = value()) || !ParseNumber(v, 1, 10000000, n))
        return Fail("option " + arg + " needs a number of rows");
      options.limits.max_rows = static_cast<std::size_t>(n);
    } else if (arg == "--make-demo") {
      if (!(v = value())) return Fail("option " + arg + " needs a file");
      demo.path = v;
      make_demo = true;
    } else if (arg == "--make-empty") {
      if (!(v = value())) return Fail("option " + arg + " needs a file");
      make_empty = v;
    } else if (arg == "--songs") {
      if (!(v = value()) || !ParseNumber(v, 1, 89999999, n))
        return Fail("option " + arg + " needs a number of songs");
      demo.songs = static_cast<int>(n);
    } else if (arg == "--photos") {
      if (!(v = value())) return Fail("option " + arg + " needs a file");
      demo.photo_list = v;
    } else if (arg == "--videos") {
      if (!(v = value())) return Fail("option " + arg + " needs a folder");
      demo.videos.push_back(v);
    } else {
      return Fail("unknown option " + arg + " (see tunehub --help)");
    }
  }

  std::string error;
  if (!make_empty.empty()) {
    if (!tunehub::MakeEmptyCatalogue(make_empty, error)) return Fail(error);
    std::printf("tunehub: empty catalogue in %s\n", make_empty.c_str());
    return 0;
  }
  if (make_demo) {
    if (!tunehub::BuildDemoCatalogue(demo, error)) return Fail(error);
    std::printf("tunehub: demo catalogue of %d songs in %s\n", demo.songs, demo.path.c_str());
    return 0;
  }
  if (options.database.empty()) return Fail("no database given (--database FILE)");
  if (access(options.database.c_str(), R_OK) != 0)
    return Fail("cannot read the database " + options.database + ": " + std::strerror(errno));

  std::signal(SIGPIPE, SIG_IGN);
  // The stop signals are taken by the main thread alone, waiting for them;
  // the serving threads inherit the blocked mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  auto server = tunehub::Server::Start(options, error);
  if (!server) return Fail(error);
  std::printf("tunehub: serving %s on %s:%d\n", options.database.c_str(),
              options.address.c_str(), server->port());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  // Every acknowledged service call is on disk already. A connection thread
  // that has not ended within the grace is not waited for: the process ends
  // without running destructors under its feet.
  server->Stop(std::chrono::milliseconds(1500));
  std::fflush(stdout);
  std::_Exit(0);
}
