// The data module DM: the room client's one connection to the catalogue
// server and its four client datasets, all created inactive. It has no code
// of its own; the main form's handlers query the datasets.
#pragma once

#include <memory>

#include "dataset/clientdataset.h"
#include "vcl/classes.h"

class TDM : public vcl::TComponent {
 public:
  explicit TDM(vcl::TComponent* AOwner);
  ~TDM() override;

  // Host stays empty until FormShow sets it to the configured ServerIP.
  const std::unique_ptr<dataset::TSocketConnection> SocketConnection;
  // Songs of a result (singer, type, language, code, pinyin initials).
  const std::unique_ptr<dataset::TClientDataSet> songClientDataSet;
  // Singers of a kind, for the photo pages.
  const std::unique_ptr<dataset::TClientDataSet> singerClientDataSet;
  // The path of the song to play; one row per request.
  const std::unique_ptr<dataset::TClientDataSet> playClientDataSet;
  // The service calls the room sends.
  const std::unique_ptr<dataset::TClientDataSet> tempClientDataSet;
};

// The data module of the run, created right after the main form.
extern TDM* DM;
