/* A driver that records every message it gets, for the loader's tests.
 * Built three ways: as it should be, speaking another interface version,
 * and without its DriverProc. An open parameter of 1 makes it refuse. */
#include <stddef.h>
#include <string.h>

#include "probe_driver.h"

#define PROBE_DRIVER_ID 0x5150

static ProbeMessage probe_messages[64];
static size_t probe_count;

size_t ProbeMessages(ProbeMessage* out, size_t max) {
  size_t n = probe_count < max ? probe_count : max;
  memcpy(out, probe_messages, n * sizeof *out);
  return probe_count;
}

void ProbeForget(void) { probe_count = 0; }

uint32_t DriverInterfaceVersion(void) { return PROBE_VERSION; }

#ifndef PROBE_NO_ENTRY
intptr_t DriverProc(uintptr_t driver_id, uint32_t hdrvr, uint32_t message, intptr_t lparam1, intptr_t lparam2) {
  if (probe_count < sizeof probe_messages / sizeof probe_messages[0]) {
    ProbeMessage m = {driver_id, hdrvr, message, lparam1, lparam2};
    probe_messages[probe_count++] = m;
  }
  if (message == DRV_OPEN) return lparam2 == 1 ? 0 : PROBE_DRIVER_ID;
  if (message >= DRV_USER) return lparam1 + lparam2;
  return 1;
}
#endif
