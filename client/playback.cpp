// Playback: starting the head of the play list on the decoder card, the
// eight control-bar buttons, and the half-second timer that scrolls the
// message line, polls the card and moves on to the next song.
#include <cmath>
#include <cstdint>
#include <string>

#include "client/dm.h"
#include "client/fmpapi.h"
#include "client/main_form.h"
#include "text/gbk.h"

namespace {

// The driver's codes as the room client uses them.
constexpr std::uint16_t kOpenMode = 1;
constexpr std::uint16_t kGetLength = 0x213;
constexpr std::uint16_t kGetStreamKind = 0x602;
constexpr std::uint16_t kGetPosition = 0x206;
constexpr std::uint16_t kVolume = 0x503;
constexpr std::uint16_t kLeftChannel = 0x511;
constexpr std::uint16_t kRightChannel = 0x512;
constexpr std::uint16_t kSelectAudio = 0x24;
constexpr std::uint16_t kPlayFromStart = 0x300;
constexpr std::uint16_t kResume = 4;
constexpr std::uint16_t kPlayAfterSeek = 2;
constexpr std::uint16_t kSeekTo = 0x200;
constexpr std::uint16_t kSeekStartHint = 0x202;

// The play states.
constexpr std::uint8_t kStarted = 0;
constexpr std::uint8_t kPaused = 1;
constexpr std::uint8_t kQueueEmpty = 2;
constexpr std::uint8_t kNextDue = 3;
constexpr std::uint8_t kNotStarted = 4;

// One step of the channel key: the audio stream to select, and the two
// values for the left and right output under the channel-mix scheme.
struct ChannelStep {
  std::int32_t stream;
  std::uint32_t left;
  std::uint32_t right;
};
constexpr ChannelStep kChannelSteps[3] = {
    {2, 0x64, 0x64},
    {3, 0x640000, 0x640000},
    {1, 0x64, 0x640000},
};

// The song's code of a play-list entry: everything up to and including the
// first blank, when what stands before that blank is a plain number. The
// statement compares SINGID with unquoted digits, so anything else would
// put catalogue text into the SQL; such an entry gets no code at all.
bool SongCodeOf(const std::string& entry, std::string& code) {
  const auto blank = entry.find(' ');
  if (blank == std::string::npos || blank == 0) return false;
  for (std::size_t i = 0; i < blank; ++i) {
    if (entry[i] < '0' || entry[i] > '9') return false;
  }
  code = entry.substr(0, blank + 1);
  return true;
}

// True while the default error box of a failed automatic start is up. The
// box runs a nested message loop in which the timer keeps ticking; without
// this, every tick would try the dead server again and stack one more box
// on the screen.
bool g_autoStartErrorShowing = false;

// A seek target: the position moved by 5 % of the length, in floating
// point, truncated toward zero.
std::int64_t SeekTarget(std::uint32_t position, std::int32_t length, double direction) {
  return static_cast<std::int64_t>(std::trunc(double(position) + direction * 0.05 * double(length)));
}

}  // namespace

void TMainForm::StartFirstSong() {
  if (PlayList.empty()) return;
  const std::string line = PlayList.front();
  MarqueeText = u"       正在播放：" + text::GbkToUtf16(line);

  std::string path;
  std::string code;
  if (SongCodeOf(line, code)) {
    auto& play = *DM->playClientDataSet;
    play.Close();
    play.CommandText = "select PATH1 from vodinfo where SINGID=" + code;
    play.Open();
    path = play.FieldByName("PATH1")->AsString();
  }
  if (path.empty()) {
    MarqueeText = u"找不到歌曲歌曲！";
    return;
  }

  PlayState = kStarted;
  ChannelState = 0;
  StreamHandle = static_cast<std::uint16_t>(FMPOpen(kOpenMode, path.c_str()));
  SongLength = static_cast<std::int32_t>(FMPGet(StreamHandle, kGetLength));
  StreamKind = static_cast<std::int32_t>(FMPGet(StreamHandle, kGetStreamKind));
  FMPPlay(StreamHandle, kPlayFromStart, 0);
  FMPSeek(StreamHandle, kSeekStartHint, 100);
  PlayState = kStarted;
  PlayList.erase(PlayList.begin());
  StreamPosition = 0;
}

namespace {

// The selected-songs view follows the play list only while it is on screen.
void RefreshSelectedView(TMainForm& form) {
  if (form.selectedsongBitBtn1->Showing) form.RefreshPlayListView();
}

}  // namespace

void TMainForm::controlBitBtn1Click(vcl::TObject*) {
  if (PlayState == kQueueEmpty || PlayState == kNotStarted) StartFirstSong();
  if (PlayState == kPaused) {
    FMPPlay(StreamHandle, kResume, 0);
    PlayState = kStarted;
  }
  RefreshSelectedView(*this);
}

void TMainForm::controlBitBtn2Click(vcl::TObject*) {
  if (StreamHandle == 0) return;
  FMPPause(StreamHandle);
  PlayState = kPaused;
}

void TMainForm::controlBitBtn3Click(vcl::TObject*) {
  if (PlayList.empty()) return;
  StartFirstSong();
  RefreshSelectedView(*this);
  PlayState = kStarted;
}

void TMainForm::controlBitBtn4Click(vcl::TObject*) {
  const ChannelStep& step = kChannelSteps[ChannelState % 3];
  if (StreamKind > 2) {
    FMPSelectStream(StreamHandle, kSelectAudio, step.stream);
  } else {
    FMPSet(StreamHandle, kLeftChannel, step.left);
    FMPSet(StreamHandle, kRightChannel, step.right);
  }
  ChannelState = (ChannelState + 1) % 3;
}

void TMainForm::controlBitBtn5Click(vcl::TObject*) {
  const std::int32_t level = std::int32_t(FMPGet(StreamHandle, kVolume) >> 16) + 20;
  if (level < 255) FMPSet(StreamHandle, kVolume, vcl::LPARAM(std::uint32_t(level) * 0x10001u));
}

void TMainForm::controlBitBtn6Click(vcl::TObject*) {
  const std::int32_t level = std::int32_t(FMPGet(StreamHandle, kVolume) >> 16) - 20;
  if (level > 0) FMPSet(StreamHandle, kVolume, vcl::LPARAM(std::uint32_t(level) * 0x10001u));
}

void TMainForm::controlBitBtn7Click(vcl::TObject*) {
  const std::int64_t target = SeekTarget(StreamPosition, SongLength, +1);
  if (target >= SongLength) return;
  FMPSeek(StreamHandle, kSeekTo, vcl::LPARAM(std::uint32_t(target)));
  FMPPlay(StreamHandle, kPlayAfterSeek, kSeekTo);
}

void TMainForm::controlBitBtn8Click(vcl::TObject*) {
  const std::int64_t target = SeekTarget(StreamPosition, SongLength, -1);
  if (target <= 0) return;
  FMPSeek(StreamHandle, kSeekTo, vcl::LPARAM(std::uint32_t(target)));
  FMPPlay(StreamHandle, kPlayAfterSeek, kSeekTo);
}

void TMainForm::mainTimerTimer(vcl::TObject*) {
  if (!MarqueeText.empty()) MarqueeText = MarqueeText.substr(1) + MarqueeText.front();
  infoLabel->Caption = text::Utf16ToGbk(MarqueeText);
  infoLabel->Repaint();

  StreamPosition = FMPGet(StreamHandle, kGetPosition);
  if (StreamPosition == 0) {
    if (PlayState == kNextDue && !g_autoStartErrorShowing) {
      FMPStop(StreamHandle);
      try {
        controlBitBtn3Click(nullptr);
      } catch (...) {
        // The failed start ends this tick with the default error box, as
        // an escaping error would; ticks during the box leave the start
        // alone, and the first tick after it tries again.
        g_autoStartErrorShowing = true;
        vcl::Application->HandleException(this);
        g_autoStartErrorShowing = false;
        return;
      }
    }
    PlayState = PlayList.empty() ? kQueueEmpty : kNextDue;
  }
  if (PlayState == kQueueEmpty) MarqueeText = u" 歌曲列表已空，请添加歌曲！";
}
