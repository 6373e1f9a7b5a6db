// The binding to the decoder card's installable driver "reeldrv": opened
// once when the main form is created, closed when its window is asked to
// close, and in between one driver message per playback request.
//
// Nothing here checks a result: without a driver every command goes to
// handle 0, which answers 0, and the room client reads that as nothing
// playing.
#pragma once

#include <cstdint>

#include "win/drivers.h"

// The open driver; 0 while none is open.
extern win::HDRVR FMPDriverHandle;

win::HDRVR OpenFMPDriver();
void CloseFMPDriver();

// Sends message 0x4001 with the first parameter packed as
// command + 256 * stream + 65536 * word and `param` as the second.
uint32_t SendFMPCommand(uint8_t command, uint8_t stream, uint16_t word, win::LPARAM param);

// The command operations. `stream` is a stream handle as the open returned
// it; only its low byte reaches the driver.
uint32_t FMPOpen(uint16_t mode, const char* fileName);
uint32_t FMPPlay(uint32_t stream, uint16_t word, win::LPARAM param);
uint32_t FMPPause(uint32_t stream);
uint32_t FMPStop(uint32_t stream);
uint32_t FMPSeek(uint32_t stream, uint16_t word, win::LPARAM param);
uint32_t FMPSelectStream(uint32_t stream, uint16_t word, win::LPARAM param);
uint32_t FMPSet(uint32_t stream, uint16_t code, win::LPARAM value);
uint32_t FMPGet(uint32_t stream, uint16_t code);
