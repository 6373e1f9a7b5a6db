// The catalogue side of the client fixture: the database file and tunehub
// in this process. Texts here are UTF-8, as the database holds them; this
// part is compiled without the client's code page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace client_test {

// One row: the values of the columns in the order the functions name them.
using HubRow = std::vector<std::optional<std::string>>;

// A new catalogue file with the songs (SINGID, SINGNAME, SINGER, TYPE,
// SONGLANGUAGE, FIRSTWORD, PATH1) and singers (SINGNAME, SEX, Path).
void CreateCatalogueFile(const std::string& path, const std::vector<HubRow>& songs,
                         const std::vector<HubRow>& singers);

// The ClientName of every service call stored, oldest first.
std::vector<std::string> StoredServiceCalls(const std::string& path);

class Hub {
 public:
  // tunehub serving the file on address:211; nullptr when it cannot bind.
  static std::unique_ptr<Hub> Start(const std::string& database, const std::string& address);
  ~Hub();

 private:
  struct Impl;
  explicit Hub(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace client_test
