// Catalogue files made by tunehub: an empty one for a venue's own songs, and
// the demo catalogue: a few thousand songs over every type and language,
// singers of each kind with photos, for running the room client without a
// real catalogue (and for the benchmarks, at any size).
#pragma once

#include <string>
#include <vector>

namespace tunehub {

struct DemoOptions {
  std::string path;         // database file, replaced if it exists
  int songs = 3000;
  // Demo videos for PATH1, cycled: files, or folders whose *.mpg files count.
  std::vector<std::string> videos;
  // The demo photos' list, "<path>\t<name>\t<sex>" lines in UTF-8, the path
  // relative to the program folder; empty or unreadable: singers of our own
  // without photos.
  std::string photo_list;
  unsigned seed = 211;
};

bool BuildDemoCatalogue(const DemoOptions& options, std::string& error);

// A new catalogue file at `path` (replaced if it exists) with the tables and
// every index the rooms' statements are answered from, and no rows: where a
// venue's own import starts.
bool MakeEmptyCatalogue(const std::string& path, std::string& error);

}  // namespace tunehub
