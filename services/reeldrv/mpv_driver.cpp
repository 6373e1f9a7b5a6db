// The real decoder card's driver: a thin client of the card process, which
// holds the decoder (card_link.h).
#include "card_link.h"

extern "C" {

__attribute__((visibility("default"))) uint32_t DriverInterfaceVersion(void) { return DRIVER_INTERFACE_VERSION; }

__attribute__((visibility("default"))) intptr_t DriverProc(uintptr_t driverId, uint32_t hdrvr, uint32_t message,
                                                           intptr_t lparam1, intptr_t lparam2) {
  auto* card = reinterpret_cast<reeldrv::CardLink*>(driverId);
  switch (message) {
    case DRV_LOAD:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
      return 1;
    case DRV_OPEN:
      return reinterpret_cast<intptr_t>(reeldrv::CardLink::Open().release());
    case DRV_CLOSE:
      delete card;
      return 1;
    case REELDRV_COMMAND:
      return card != nullptr ? card->Run(reeldrv::UnpackCommand(lparam1, lparam2)) : 0;
    default:
      return 0;
  }
}

}  // extern "C"
