#include "mpv_card.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "song_path.h"

namespace reeldrv {
namespace {

// How long an open waits for the file to load; a share that does not answer
// must not freeze the room client's screen for longer.
constexpr auto kOpenWait = std::chrono::seconds(5);

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void SetOption(mpv_handle* mpv, const char* name, const std::string& value) {
  mpv_set_option_string(mpv, name, value.c_str());
}

void ApplySettings(mpv_handle* mpv) {
  for (const char* off : {"config", "terminal", "input-default-bindings", "input-vo-keyboard", "osc",
                          "load-scripts", "ytdl", "keep-open", "audio-display"}) {
    SetOption(mpv, off, "no");
  }
  SetOption(mpv, "idle", "yes");
  SetOption(mpv, "pause", "yes");

  std::string video = Setting("REELDRV_VIDEO");
  if (video.empty()) {
    bool display = !Setting("DISPLAY").empty() || !Setting("WAYLAND_DISPLAY").empty();
    video = display ? "window" : "none";
  }
  std::string screen = Setting("REELDRV_SCREEN");
  if (video == "fullscreen") {
    SetOption(mpv, "fs", "yes");
    if (!screen.empty()) SetOption(mpv, "fs-screen", screen);
  } else if (video == "window") {
    if (!screen.empty()) SetOption(mpv, "screen", screen);
  } else {
    SetOption(mpv, "vo", "null");
  }

  std::string audio = Setting("REELDRV_AUDIO");
  if (audio == "none") {
    SetOption(mpv, "ao", "null");
  } else if (audio.rfind("wav:", 0) == 0) {
    SetOption(mpv, "ao", "pcm");
    SetOption(mpv, "ao-pcm-file", audio.substr(4));
  }
}

uint32_t Milliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  double ms = std::llround(seconds * 1000.0);
  return ms >= 2147483647.0 ? 2147483647u : static_cast<uint32_t>(ms);
}

}  // namespace

std::unique_ptr<MpvCard> MpvCard::Create() {
  // libmpv refuses to start under a locale whose decimal point is not '.'.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* mpv = mpv_create();
  if (mpv == nullptr) return nullptr;
  ApplySettings(mpv);
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    return nullptr;
  }
  std::unique_ptr<MpvCard> card(new MpvCard(mpv));
  card->Set(REELDRV_VALUE_VOLUME, kInitialVolumeLevel);
  return card;
}

MpvCard::MpvCard(mpv_handle* mpv) : mpv_(mpv) {
  // The player's events are read on a thread of their own, so the queue
  // never fills and no command of the room client waits for it.
  events_ = std::thread([this] { DrainEvents(); });
}

MpvCard::~MpvCard() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
  }
  mpv_wakeup(mpv_);
  events_.join();
  mpv_terminate_destroy(mpv_);
}

void MpvCard::DrainEvents() {
  for (;;) {
    mpv_event* event = mpv_wait_event(mpv_, -1);
    std::lock_guard<std::mutex> guard(lock_);
    if (quit_ || event->event_id == MPV_EVENT_SHUTDOWN) return;
    switch (event->event_id) {
      case MPV_EVENT_START_FILE:
        started_ = static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id;
        break;
      case MPV_EVENT_FILE_LOADED:
        if (phase_ == Phase::Loading && started_ == entry_) phase_ = Phase::Loaded;
        changed_.notify_all();
        break;
      case MPV_EVENT_END_FILE:
        if (static_cast<mpv_event_end_file*>(event->data)->playlist_entry_id == entry_) phase_ = Phase::Idle;
        changed_.notify_all();
        break;
      default:
        break;
    }
  }
}

intptr_t MpvCard::Run(const Command& command) {
  switch (command.command) {
    case REELDRV_CMD_OPEN: return Open(command.param);
    case REELDRV_CMD_PLAY: return Play();
    case REELDRV_CMD_PAUSE: return Pause();
    case REELDRV_CMD_STOP: return Stop();
    case REELDRV_CMD_SEEK: return Seek(command.word, command.param);
    case REELDRV_CMD_SELECT_STREAM:
      return command.word == REELDRV_SELECT_AUDIO ? SelectAudio(command.param) : 0;
    case REELDRV_CMD_SET: return Set(command.word, command.param);
    case REELDRV_CMD_GET: return Get(command.word);
    default: return 0;
  }
}

uint32_t MpvCard::Open(intptr_t fileName) {
  std::unique_lock<std::mutex> guard(lock_);
  lastHandle_ = NextStreamHandle(lastHandle_);
  // Each song starts paused, on its first audio track and in stereo; the
  // play command that follows the open starts it.
  SetFlag("pause", true);
  mpv_set_property_string(mpv_, "aid", "auto");
  leftSource_ = REELDRV_SOURCE_LEFT;
  rightSource_ = REELDRV_SOURCE_RIGHT;
  mpv_set_property_string(mpv_, "af", "");

  std::optional<std::string> path;
  if (fileName != 0) path = SongPathToNative(reinterpret_cast<const char*>(fileName));
  if (!path || path->empty()) {
    // A name that cannot be opened still gets a handle, whose position
    // reads 0, so the room client moves on to the next song.
    const char* stop[] = {"stop", nullptr};
    mpv_command(mpv_, stop);
    phase_ = Phase::Idle;
    entry_ = -1;
    return lastHandle_;
  }
  const char* load[] = {"loadfile", path->c_str(), "replace", nullptr};
  mpv_node result;
  phase_ = Phase::Idle;
  entry_ = -1;
  if (mpv_command_ret(mpv_, load, &result) >= 0) {
    if (result.format == MPV_FORMAT_NODE_MAP) {
      for (int i = 0; i < result.u.list->num; ++i) {
        if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
            result.u.list->values[i].format == MPV_FORMAT_INT64) {
          entry_ = result.u.list->values[i].u.int64;
        }
      }
    }
    mpv_free_node_contents(&result);
  }
  if (entry_ >= 0) {
    phase_ = Phase::Loading;
    changed_.wait_for(guard, kOpenWait, [this] { return phase_ != Phase::Loading; });
  }
  return lastHandle_;
}

bool MpvCard::IsLoaded() {
  std::lock_guard<std::mutex> guard(lock_);
  return phase_ == Phase::Loaded;
}

void MpvCard::SetFlag(const char* name, bool on) {
  int flag = on ? 1 : 0;
  mpv_set_property(mpv_, name, MPV_FORMAT_FLAG, &flag);
}

uint32_t MpvCard::Position() {
  if (!IsLoaded()) return 0;
  double seconds = 0;
  // Unavailable means the player went idle: the song is over.
  if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0) return 0;
  uint32_t ms = Milliseconds(seconds);
  return ms == 0 ? 1 : ms;
}

uint32_t MpvCard::Length() {
  if (!IsLoaded()) return 0;
  double seconds = 0;
  if (mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &seconds) < 0) return 0;
  return Milliseconds(seconds);
}

int MpvCard::AudioTrackCount() {
  if (!IsLoaded()) return 0;
  mpv_node tracks;
  if (mpv_get_property(mpv_, "track-list", MPV_FORMAT_NODE, &tracks) < 0) return 0;
  int count = 0;
  if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
    for (int i = 0; i < tracks.u.list->num; ++i) {
      const mpv_node& track = tracks.u.list->values[i];
      if (track.format != MPV_FORMAT_NODE_MAP) continue;
      for (int k = 0; k < track.u.list->num; ++k) {
        const mpv_node& value = track.u.list->values[k];
        if (std::strcmp(track.u.list->keys[k], "type") == 0 && value.format == MPV_FORMAT_STRING &&
            std::strcmp(value.u.string, "audio") == 0) {
          ++count;
        }
      }
    }
  }
  mpv_free_node_contents(&tracks);
  return count;
}

uint32_t MpvCard::Get(uint16_t code) {
  switch (code) {
    case REELDRV_VALUE_POSITION: return Position();
    case REELDRV_VALUE_LENGTH: return Length();
    case REELDRV_VALUE_STREAM_KIND: return static_cast<uint32_t>(AudioTrackCount());
    case REELDRV_VALUE_VOLUME: {
      std::lock_guard<std::mutex> guard(lock_);
      return volumeLevel_ * 0x10001u;
    }
    default: return 0;
  }
}

uint32_t MpvCard::Set(uint16_t code, intptr_t value) {
  auto bits = static_cast<uint32_t>(value);
  switch (code) {
    case REELDRV_VALUE_VOLUME: {
      uint32_t level = bits & 0xFFFF;
      if (level > 255) level = 255;
      double volume = LevelToMpvVolume(level);
      {
        std::lock_guard<std::mutex> guard(lock_);
        volumeLevel_ = level;
      }
      mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume);
      return 1;
    }
    case REELDRV_VALUE_LEFT_SOURCE:
    case REELDRV_VALUE_RIGHT_SOURCE: {
      std::lock_guard<std::mutex> guard(lock_);
      (code == REELDRV_VALUE_LEFT_SOURCE ? leftSource_ : rightSource_) = bits;
      ApplyRouting();
      return 1;
    }
    default: return 0;
  }
}

// Each output channel is a mix of the two inputs, by the percentages in the
// halves of its source value; the plain stereo routing needs no filter.
void MpvCard::ApplyRouting() {
  if (leftSource_ == REELDRV_SOURCE_LEFT && rightSource_ == REELDRV_SOURCE_RIGHT) {
    mpv_set_property_string(mpv_, "af", "");
    return;
  }
  int64_t channels = 0;
  if (mpv_get_property(mpv_, "audio-params/channel-count", MPV_FORMAT_INT64, &channels) >= 0 && channels < 2) {
    return;  // a mono song has no second input to route
  }
  auto mix = [](uint32_t source) {
    double left = std::min<uint32_t>(source & 0xFFFF, 100) / 100.0;
    double right = std::min<uint32_t>(source >> 16, 100) / 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f*c0+%.2f*c1", left, right);
    return std::string(text);
  };
  std::string filter = "lavfi=[pan=stereo|c0=" + mix(leftSource_) + "|c1=" + mix(rightSource_) + "]";
  mpv_set_property_string(mpv_, "af", filter.c_str());
}

uint32_t MpvCard::Play() {
  if (!IsLoaded()) return 0;
  SetFlag("pause", false);
  return 1;
}

uint32_t MpvCard::Pause() {
  if (!IsLoaded()) return 0;
  SetFlag("pause", true);
  return 1;
}

uint32_t MpvCard::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    phase_ = Phase::Idle;
  }
  const char* stop[] = {"stop", nullptr};
  mpv_command(mpv_, stop);
  return 1;
}

uint32_t MpvCard::Seek(uint16_t word, intptr_t target) {
  // The seek that ends every song start (word 0x202) asks nothing of us.
  if (word != REELDRV_SEEK_TO) return word == REELDRV_SEEK_START_HINT ? 1 : 0;
  if (!IsLoaded()) return 0;
  std::string seconds = std::to_string(static_cast<uint32_t>(target) / 1000.0);
  const char* seek[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
  return mpv_command(mpv_, seek) >= 0 ? 1 : 0;
}

uint32_t MpvCard::SelectAudio(intptr_t track) {
  // mpv accepts a track that does not exist and falls silent; only a track
  // the file has is taken.
  if (track < 1 || track > AudioTrackCount()) return 0;
  int64_t id = track;
  return mpv_set_property(mpv_, "aid", MPV_FORMAT_INT64, &id) >= 0 ? 1 : 0;
}

}  // namespace reeldrv
