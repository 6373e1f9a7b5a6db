// Conversions a second between UTF-8 and GBK on 1, 2, 4 and 8 threads, with
// the kind of values tunehub converts for every row it sends: song names,
// singer names, codes and paths. A converter that serialises its callers
// stays flat as threads are added.
//
//   text_convert_bench [--quick]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "text/gbk.h"

namespace {

using Clock = std::chrono::steady_clock;

// UTF-8 values as the catalogue database holds them.
const std::vector<std::string>& Values() {
  static const std::vector<std::string> v = {
      "\xE6\x9C\x88\xE4\xBA\xAE\xE4\xBB\xA3\xE8\xA1\xA8\xE6\x88\x91\xE7\x9A\x84\xE5\xBF\x83",
      "\xE6\x9E\x97\xE5\xBF\x97\xE8\xBF\x9C",
      "12345",
      "YLDBWDX",
      "\\\\songs\\\\01\\\\12345.mpg",
      "\xE6\xB5\x81\xE8\xA1\x8C",
      "\xE7\xB2\xA4\xE8\xAF\xAD",
      "Love Song \xE5\x8F\xA5",
  };
  return v;
}

template <typename Fn>
double PerSecond(int threads, double seconds, Fn fn) {
  std::atomic<bool> stop{false};
  std::atomic<long long> done{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      long long n = 0;
      size_t sink = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        for (const std::string& v : Values()) sink += fn(v);
        n += static_cast<long long>(Values().size());
      }
      done += n + static_cast<long long>(sink == 1);
    });
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& th : pool) th.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(done.load()) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  double seconds = quick ? 0.3 : 1.0;
  std::vector<std::string> gbk;
  for (const std::string& v : Values()) gbk.push_back(text::Utf8ToGbk(v));
  std::printf("text conversions a second (%u cores)\n", std::thread::hardware_concurrency());
  double one = 0;
  for (int threads : {1, 2, 4, 8}) {
    double to_gbk = PerSecond(threads, seconds, [](const std::string& v) { return text::Utf8ToGbk(v).size(); });
    double from_gbk = PerSecond(threads, seconds, [&](const std::string&) {
      thread_local size_t k = 0;
      return text::GbkToUtf8(gbk[k++ % gbk.size()]).size();
    });
    if (threads == 1) one = to_gbk;
    std::printf("  %d threads  UTF-8 to GBK %8.2f M/s  GBK to UTF-8 %8.2f M/s  (UTF-8 to GBK %.1fx one thread)\n",
                threads, to_gbk / 1e6, from_gbk / 1e6, to_gbk / one);
  }
  return 0;
}
