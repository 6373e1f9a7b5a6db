#include "client/fmpapi.h"

#include "win/reeldrv_api.h"

win::HDRVR FMPDriverHandle = 0;

namespace {

uint8_t StreamByte(uint32_t stream) { return static_cast<uint8_t>(stream & 0xFF); }

}  // namespace

win::HDRVR OpenFMPDriver() {
  FMPDriverHandle = win::OpenDriver(L"reeldrv", L"Drivers32", 0);
  return FMPDriverHandle;
}

void CloseFMPDriver() {
  // The close goes to the platform even when no driver was opened; the
  // platform answers handle 0 harmlessly.
  win::CloseDriver(FMPDriverHandle, 0, 0);
  FMPDriverHandle = 0;
}

uint32_t SendFMPCommand(uint8_t command, uint8_t stream, uint16_t word, win::LPARAM param) {
  // Packed as an unsigned 32-bit number, so a word with its top bit set does
  // not spread into the upper half of the pointer-sized parameter.
  uint32_t packed = uint32_t{command} | (uint32_t{stream} << 8) | (uint32_t{word} << 16);
  win::LRESULT result = win::SendDriverMessage(FMPDriverHandle, REELDRV_COMMAND, static_cast<win::LPARAM>(packed), param);
  return static_cast<uint32_t>(result);
}

uint32_t FMPOpen(uint16_t mode, const char* fileName) {
  return SendFMPCommand(REELDRV_CMD_OPEN, 0, mode, reinterpret_cast<win::LPARAM>(fileName));
}

uint32_t FMPPlay(uint32_t stream, uint16_t word, win::LPARAM param) {
  return SendFMPCommand(REELDRV_CMD_PLAY, StreamByte(stream), word, param);
}

uint32_t FMPPause(uint32_t stream) { return SendFMPCommand(REELDRV_CMD_PAUSE, StreamByte(stream), 0, 0); }

uint32_t FMPStop(uint32_t stream) { return SendFMPCommand(REELDRV_CMD_STOP, StreamByte(stream), 0, 0); }

uint32_t FMPSeek(uint32_t stream, uint16_t word, win::LPARAM param) {
  return SendFMPCommand(REELDRV_CMD_SEEK, StreamByte(stream), word, param);
}

uint32_t FMPSelectStream(uint32_t stream, uint16_t word, win::LPARAM param) {
  return SendFMPCommand(REELDRV_CMD_SELECT_STREAM, StreamByte(stream), word, param);
}

uint32_t FMPSet(uint32_t stream, uint16_t code, win::LPARAM value) {
  return SendFMPCommand(REELDRV_CMD_SET, StreamByte(stream), code, value);
}

uint32_t FMPGet(uint32_t stream, uint16_t code) { return SendFMPCommand(REELDRV_CMD_GET, StreamByte(stream), code, 0); }
