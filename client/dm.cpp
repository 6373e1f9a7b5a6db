#include "client/dm.h"

TDM* DM = nullptr;

namespace {

std::unique_ptr<dataset::TClientDataSet> MakeDataSet(dataset::TSocketConnection* server,
                                                      const char* provider, int packet_records) {
  auto ds = std::make_unique<dataset::TClientDataSet>();
  ds->ProviderName = provider;
  ds->RemoteServer = server;
  ds->PacketRecords = packet_records;
  return ds;
}

}  // namespace

TDM::TDM(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner),
      SocketConnection(std::make_unique<dataset::TSocketConnection>()),
      songClientDataSet(MakeDataSet(SocketConnection.get(), "songDataSetProvider", -1)),
      singerClientDataSet(MakeDataSet(SocketConnection.get(), "singerDataSetProvider", -1)),
      playClientDataSet(MakeDataSet(SocketConnection.get(), "songDataSetProvider", 1)),
      tempClientDataSet(MakeDataSet(SocketConnection.get(), "tempDataSetProvider", -1)) {
  Name = "DM";
  SocketConnection->ServerName = "Tunehub.DM";
  SocketConnection->ServerGUID = "{6EE68EED-0503-48A7-8626-C11D1330E902}";
}

TDM::~TDM() {
  if (DM == this) DM = nullptr;
}
