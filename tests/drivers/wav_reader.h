// Reads the WAV file the real driver writes in tests and measures the level
// of a tone in one channel.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace drivers_test {

struct Wav {
  int channels = 0;
  int rate = 0;
  std::vector<std::vector<float>> samples;  // one list a channel, -1..1
};

// Reads 16-bit integer or 32-bit float PCM; the data runs to the file's end,
// as a writer that was stopped early may not have set its size.
inline Wav ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  auto u16 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return wav;
  uint32_t format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = u32(at + 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
      format = u16(at + 8);
      wav.channels = static_cast<int>(u16(at + 10));
      wav.rate = static_cast<int>(u32(at + 12));
      bits = u16(at + 22);
      if (format == 0xFFFE && at + 34 <= bytes.size()) format = u16(at + 32);
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (wav.channels <= 0 || (format != 1 && format != 3)) return wav;
      size_t width = bits / 8, frame = width * wav.channels;
      wav.samples.assign(wav.channels, {});
      for (size_t p = at + 8; p + frame <= bytes.size(); p += frame) {
        for (int c = 0; c < wav.channels; ++c) {
          size_t q = p + c * width;
          float value;
          if (format == 3 && bits == 32) {
            uint32_t raw = u32(q);
            std::memcpy(&value, &raw, 4);
          } else {
            value = static_cast<int16_t>(u16(q)) / 32768.0f;
          }
          wav.samples[c].push_back(value);
        }
      }
      return wav;
    }
    at += 8 + size + (size & 1);
  }
  return wav;
}

// The amplitude of the tone of `hz` in samples [from, to) of the channel.
inline double ToneLevel(const Wav& wav, int channel, double hz, double fromSeconds, double toSeconds) {
  const std::vector<float>& s = wav.samples.at(channel);
  size_t from = static_cast<size_t>(fromSeconds * wav.rate);
  size_t to = std::min(s.size(), static_cast<size_t>(toSeconds * wav.rate));
  if (to <= from) return 0;
  double w = 2 * M_PI * hz / wav.rate, re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    re += s[i] * std::cos(w * i);
    im += s[i] * std::sin(w * i);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

inline double Seconds(const Wav& wav) { return wav.samples.empty() ? 0 : double(wav.samples[0].size()) / wav.rate; }

}  // namespace drivers_test
