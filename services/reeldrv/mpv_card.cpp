#include "mpv_card.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace reeldrv {
namespace {

// How long an open waits for the file to load; a share that does not answer
// must not freeze the room client's screen for longer.
constexpr auto kOpenWait = std::chrono::seconds(5);
// The longest a seek is taken to be on its way; the player's events end it
// far sooner.
constexpr auto kSeekWait = std::chrono::seconds(2);
// How long a file may take to load before the song counts as unplayable.
constexpr auto kLoadLimit = std::chrono::seconds(30);

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void SetOption(mpv_handle* mpv, const char* name, const std::string& value) {
  mpv_set_option_string(mpv, name, value.c_str());
}

void ApplySettings(mpv_handle* mpv) {
  // A card needs none of the player's own scripts (on-screen controller,
  // statistics, console, automatic profiles, stream fetching).
  for (const char* off : {"config", "terminal", "input-default-bindings", "input-vo-keyboard", "osc",
                          "load-scripts", "ytdl", "load-stats-overlay", "load-osd-console", "load-auto-profiles",
                          "keep-open", "audio-display"}) {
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
  mpv_observe_property(mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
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
    if (event->event_id == MPV_EVENT_FILE_LOADED) {
      Loaded();
      continue;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (quit_ || event->event_id == MPV_EVENT_SHUTDOWN) return;
    switch (event->event_id) {
      case MPV_EVENT_START_FILE:
        started_ = static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id;
        if (started_ == entry_) time_.reset();
        break;
      case MPV_EVENT_PROPERTY_CHANGE:
        Observe(*static_cast<mpv_event_property*>(event->data));
        break;
      case MPV_EVENT_SEEK:
        if (seeking_) seekSeen_ = true;
        break;
      case MPV_EVENT_PLAYBACK_RESTART:
        if (seeking_ && seekSeen_) seeking_ = false;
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

// Changes that come before the open file started belong to the file before.
void MpvCard::Observe(const mpv_event_property& property) {
  if (entry_ < 0 || started_ != entry_ || std::strcmp(property.name, "time-pos") != 0) return;
  if (property.format == MPV_FORMAT_DOUBLE) {
    time_ = *static_cast<double*>(property.data);
  } else {
    time_.reset();
  }
}

intptr_t MpvCard::Run(const Command& command, const std::optional<std::string>& name) {
  switch (command.command) {
    case REELDRV_CMD_OPEN: return Open(static_cast<uint32_t>(command.param), name);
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

uint32_t MpvCard::Open(uint32_t handle, const std::optional<std::string>& name) {
  std::unique_lock<std::mutex> guard(lock_);
  // Each song starts paused, on its first audio track and in stereo; the
  // play command that follows the open starts it.
  SetFlag("pause", true);
  mpv_set_property_string(mpv_, "aid", "auto");
  leftSource_ = REELDRV_SOURCE_LEFT;
  rightSource_ = REELDRV_SOURCE_RIGHT;
  mpv_set_property_string(mpv_, "af", "");
  phase_ = Phase::Idle;
  entry_ = -1;
  time_.reset();
  held_ = 0;  // each song starts paused at its start
  seeking_ = false;
  length_ = 0;
  audioTracks_ = 0;

  if (!name || name->empty()) {
    // A name that cannot be opened still gets a handle, whose position
    // reads 0, so the room client moves on to the next song.
    const char* stop[] = {"stop", nullptr};
    mpv_command(mpv_, stop);
    return handle;
  }
  const char* load[] = {"loadfile", name->c_str(), "replace", nullptr};
  mpv_node result;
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
    opened_ = Clock::now();
    // A file that loads slowly (a busy share) goes on loading after this
    // wait: it is opened, and plays once it has loaded.
    changed_.wait_for(guard, kOpenWait, [this] { return phase_ != Phase::Loading; });
  }
  return handle;
}

// What the gets answer of a file is read once, as it has loaded.
void MpvCard::Loaded() {
  double seconds = 0;
  uint32_t length = mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0 ? Milliseconds(seconds) : 0;
  int tracks = AudioTrackCount();
  std::lock_guard<std::mutex> guard(lock_);
  if (phase_ == Phase::Loading && started_ == entry_) {
    length_ = length;
    audioTracks_ = tracks;
    phase_ = Phase::Loaded;
  }
  changed_.notify_all();
}

void MpvCard::GiveUpLoading() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    phase_ = Phase::Idle;
    entry_ = -1;
  }
  const char* stop[] = {"stop", nullptr};
  mpv_command(mpv_, stop);
}

bool MpvCard::IsLoaded() {
  std::lock_guard<std::mutex> guard(lock_);
  return phase_ == Phase::Loaded;
}

bool MpvCard::IsOpen() {
  std::lock_guard<std::mutex> guard(lock_);
  return phase_ != Phase::Idle;
}

void MpvCard::SetFlag(const char* name, bool on) {
  int flag = on ? 1 : 0;
  mpv_set_property(mpv_, name, MPV_FORMAT_FLAG, &flag);
}

// 0 only once the song is over or stopped: a song that is opened and
// started counts from its start, also while its first frames are late.
uint32_t MpvCard::Position() {
  std::unique_lock<std::mutex> guard(lock_);
  if (phase_ == Phase::Idle) return 0;
  if (phase_ == Phase::Loading && Clock::now() - opened_ > kLoadLimit) {
    // A file that never loads (a share that went away) must not hold the
    // room on it for ever.
    guard.unlock();
    GiveUpLoading();
    return 0;
  }
  uint32_t ms = 0;
  if (seeking_ && Clock::now() - seekStarted_ < kSeekWait) {
    ms = seekTarget_;
  } else if (held_) {
    ms = *held_;
  } else if (time_) {
    ms = Milliseconds(*time_);
  }
  return ms == 0 ? 1 : ms;
}

int MpvCard::AudioTrackCount() {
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
    case REELDRV_VALUE_LENGTH: {
      std::lock_guard<std::mutex> guard(lock_);
      return phase_ == Phase::Loaded ? length_ : 0;
    }
    case REELDRV_VALUE_STREAM_KIND: {
      std::lock_guard<std::mutex> guard(lock_);
      return phase_ == Phase::Loaded ? static_cast<uint32_t>(audioTracks_) : 0;
    }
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
  if (!IsOpen()) return 0;
  SetFlag("pause", false);
  std::lock_guard<std::mutex> guard(lock_);
  held_.reset();
  return 1;
}

uint32_t MpvCard::Pause() {
  if (!IsOpen()) return 0;
  SetFlag("pause", true);
  // Read once the player has stopped, so that a change still on its way
  // from before the pause cannot move the position afterwards.
  double seconds = 0;
  bool known = mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0;
  std::lock_guard<std::mutex> guard(lock_);
  held_ = known ? Milliseconds(seconds) : 0;
  return 1;
}

uint32_t MpvCard::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    phase_ = Phase::Idle;
    seeking_ = false;
  }
  const char* stop[] = {"stop", nullptr};
  mpv_command(mpv_, stop);
  return 1;
}

uint32_t MpvCard::Seek(uint16_t word, intptr_t target) {
  // The seek that ends every song start (word 0x202) asks nothing of us.
  if (word != REELDRV_SEEK_TO) return word == REELDRV_SEEK_START_HINT ? 1 : 0;
  if (!IsLoaded()) return 0;
  {
    // Until the player has moved there, the position is the target.
    std::lock_guard<std::mutex> guard(lock_);
    seeking_ = true;
    seekSeen_ = false;
    seekTarget_ = static_cast<uint32_t>(target);
    seekStarted_ = Clock::now();
    if (held_) held_ = seekTarget_;
  }
  std::string seconds = std::to_string(static_cast<uint32_t>(target) / 1000.0);
  const char* seek[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
  if (mpv_command(mpv_, seek) >= 0) return 1;
  std::lock_guard<std::mutex> guard(lock_);
  seeking_ = false;
  return 0;
}

uint32_t MpvCard::SelectAudio(intptr_t track) {
  // mpv accepts a track that does not exist and falls silent; only a track
  // the file has is taken.
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (phase_ != Phase::Loaded || track < 1 || track > audioTracks_) return 0;
  }
  int64_t id = track;
  return mpv_set_property(mpv_, "aid", MPV_FORMAT_INT64, &id) >= 0 ? 1 : 0;
}

}  // namespace reeldrv
