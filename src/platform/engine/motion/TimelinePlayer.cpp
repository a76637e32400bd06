/*
 * Runs a timeline in whole microseconds: Play starts a run, Update works out the stretch each
 * frame covers, and Span poses the scene and fires the signals in it. Events, posing and signals
 * can all run code that stops or restarts this player, so Play and Stop raise run_, and code that
 * calls out compares it afterwards and gives up if its run has ended.
 */
#include "platform/engine/motion/TimelinePlayer.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

void TimelineBinding::Reflect(RecordBuilder<TimelineBinding>& r) {
  r.Field("name", &TimelineBinding::name).Field("object", &TimelineBinding::object);
}

void ReflectEnum(EnumBuilder<TimelineWrap>& e) {
  e.Value("None", TimelineWrap::None).Value("Hold", TimelineWrap::Hold).Value("Loop", TimelineWrap::Loop);
}

double TimelinePlayer::Duration() const { return timeline ? timeline->Duration() : 0.0; }

// The first binding of that name decides, even when its object is null; the path lookup is then
// not tried.
SceneObject* TimelinePlayer::Resolve(const std::string& target) const {
  for (const auto& b : bindings)
    if (b.name == target) return b.object.Get();
  if (target.empty()) return &Owner();
  return Owner().FindChild(target);
}

bool TimelinePlayer::Check() {
  if (checked_.lock() != timeline.Shared()) {
    checked_ = timeline.Shared();
    usable_ = true;
    auto errors = timeline->CheckSignals();
    if (!errors.empty()) {
      World::Current().ReportDataErrors(errors);
      usable_ = false;
    }
  }
  return usable_;
}

// OnDisable has reset the time, so enabling the player again with playOnEnable starts from 0, not
// from where it left off.
void TimelinePlayer::OnEnable() {
  if (playOnEnable) Play();
}

void TimelinePlayer::OnDisable() {
  if (!IsDestroyPending()) return Stop();
  // Going away with its scene: stop without notifying, so no game code runs in the unload.
  playing_ = false;
  ++run_;
}

void TimelinePlayer::Play() {
  if (playing_) return;
  if (!timeline) {
    Log::Warn("{}: the timeline player has no timeline to play", Owner().Path());
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warn("{}: the timeline player is switched off and cannot play", Owner().Path());
    return;
  }
  // Check reads through `timeline`, so it must come after the null test above.
  if (!Check()) return;
  playing_ = true;
  paused_ = false;
  timeUs_ = 0;
  playFrame_ = World::Current().Clock().frame;
  uint64_t run = ++run_;
  // The run is fully set up before listeners hear of it, so one may call Stop or start another
  // run; the next line then leaves the time-0 step to whichever run is current.
  played.Raise(*this);
  if (run_ != run || !playing_) return;
  Span(0, 0, true);
}

void TimelinePlayer::Stop() {
  if (!playing_) return;
  playing_ = false;
  paused_ = false;
  timeUs_ = 0;
  ++run_;
  // Raised last, with the state already cleared: a listener may call Play at once, and a nested
  // Stop returns early instead of raising this again.
  stopped.Raise(*this);
}

bool TimelinePlayer::Span(int64_t fromUs, int64_t toUs, bool includeFrom) {
  uint64_t run = run_;
  auto resolve = [this](const std::string& t) { return Resolve(t); };
  timeUs_ = toUs;
  double from = double(fromUs) / 1e6, to = double(toUs) / 1e6;
  // Keep the asset alive while signals run: one may assign another timeline.
  auto asset = timeline.Shared();
  asset->Pose(resolve, to);
  // An activation track can switch off this player's own object, which stops the run before any
  // signal is fired.
  if (run_ != run || !playing_) return false;
  for (const auto& s : asset->SignalsBetween(from, to, includeFrom)) {
    SceneObject* target = Resolve(s.track->target);
    if (!target)
      Log::Warn("{}: the timeline signal {} has no target \"{}\"", Owner().Path(), s.key->call, s.track->target);
    else TimelineAsset::Fire(s, *target);
    if (run_ != run || !playing_) return false;
  }
  return true;
}

void TimelinePlayer::Update() {
  if (!playing_ || paused_ || !timeline) return;
  const ClockState& clock = World::Current().Clock();
  if (clock.frame == playFrame_) return;
  int64_t d = std::llround(Duration() * 1e6);
  int64_t from = timeUs_, to = timeUs_ + (realTime ? clock.unscaledDeltaUs : clock.deltaUs);
  if (to < d) {
    Span(from, to, false);
    return;
  }
  if (wrap == TimelineWrap::Loop && d > 0) {
    // Play out the end, then go round again from 0 (firing the signals at 0 again).
    while (to >= d) {
      if (!Span(from, d, false)) return;
      to -= d;
      from = 0;
      if (!Span(0, 0, true)) return;
    }
    Span(0, to, false);
    return;
  }
  // With Hold the player stays playing: on later frames `from` equals d, so the end is posed again
  // while the empty span fires nothing. Loop with a length of 0 comes here as well.
  if (!Span(from, d, false)) return;
  if (wrap == TimelineWrap::None) Stop();
}

void TimelinePlayer::Reflect(TypeBuilder<TimelinePlayer>& t) {
  t.Field("timeline", &TimelinePlayer::timeline)
      .Field("bindings", &TimelinePlayer::bindings)
      .Field("playOnEnable", &TimelinePlayer::playOnEnable)
      .Field("wrap", &TimelinePlayer::wrap)
      .Field("realTime", &TimelinePlayer::realTime)
      .Op("Play", &TimelinePlayer::Play)
      .Op("Stop", &TimelinePlayer::Stop)
      .Op("Pause", &TimelinePlayer::Pause)
      .Op("Resume", &TimelinePlayer::Resume);
}

}  // namespace rr
