#ifndef TUNEDESK_PROBE_DRIVER_H
#define TUNEDESK_PROBE_DRIVER_H

#include <stddef.h>
#include <stdint.h>

#include "win/reeldrv_api.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ProbeMessage {
  uintptr_t driver_id;
  uint32_t hdrvr;
  uint32_t message;
  intptr_t lparam1;
  intptr_t lparam2;
} ProbeMessage;

size_t ProbeMessages(ProbeMessage* out, size_t max);
void ProbeForget(void);

#ifdef __cplusplus
}
#endif

#endif
