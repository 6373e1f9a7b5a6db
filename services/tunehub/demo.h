// The demo catalogue: a few thousand songs over every type and language,
// singers of each kind with photos, for running the room client without a
// real catalogue (and for the benchmarks, at any size).
#pragma once

#include <string>

namespace tunehub {

struct DemoOptions {
  std::string path;         // database file, replaced if it exists
  int songs = 3000;
  std::string videos;       // folder of demo videos for PATH1 (cycled); empty: none
  unsigned seed = 211;
};

bool BuildDemoCatalogue(const DemoOptions& options, std::string& error);

}  // namespace tunehub
