/*
 * Moves an animation's time forward: Update turns the frame's microseconds into seconds scaled by
 * speed and hands the stretch to Span, which poses the objects at its end and then fires the
 * signals it passed. A signal can call Play or Stop on this same animator, so both raise run_, and
 * Span compares it after each signal to abandon a stretch whose run is over.
 */
#include "platform/engine/motion/Animator.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

namespace rr {

void Animator::OnEnable() {
  if (playOnEnable && !playing_) Play();
}

void Animator::Play() {
  if (!animation) return;
  // Checks again only when the asset differs from the last one checked, so repeated Plays do not
  // repeat the error report.
  if (checked_.lock() != animation.Shared()) {
    checked_ = animation.Shared();
    usable_ = true;
    auto errors = animation->CheckSignals();
    if (!errors.empty()) {
      World::Current().ReportDataErrors(errors);
      usable_ = false;
    }
  }
  if (!usable_) return;
  playing_ = true;
  time_ = 0;
  playFrame_ = World::Current().Clock().frame;
  ++run_;
  Span(0, 0, true);
}

void Animator::Stop() {
  playing_ = false;
  ++run_;
}

bool Animator::Span(double from, double to, bool includeFrom) {
  uint64_t run = run_;
  auto asset = animation.Shared();
  time_ = to;
  asset->Pose([this](const std::string& t) { return t.empty() ? &Owner() : Owner().FindChild(t); }, to);
  for (const auto& s : asset->SignalsBetween(from, to, includeFrom)) {
    SceneObject* target = s.track->target.empty() ? &Owner() : Owner().FindChild(s.track->target);
    if (target) TimelineAsset::Fire(s, *target);
    if (run_ != run || !playing_ || !IsActiveAndEnabled()) return false;
  }
  return run_ == run && playing_;
}

void Animator::Update() {
  if (!playing_ || !animation) return;
  const ClockState& clock = World::Current().Clock();
  // Play has already posed time 0 in this frame, so time starts moving on the next one.
  if (clock.frame == playFrame_) return;
  double d = animation->Duration();
  double dt = double(realTime ? clock.unscaledDeltaUs : clock.deltaUs) / 1e6 * double(speed);
  if (dt <= 0) return;
  double from = time_, to = time_ + dt;
  if (to < d) {
    Span(from, to, false);
    return;
  }
  if (!Span(from, d, false)) return;
  if (!loop || d <= 0) {
    playing_ = false;
    return;
  }
  to -= d;
  while (to >= d) to -= d;  // a very long frame skips whole rounds
  // In a 2 s animation at 1.9 s with a step of 0.3 s, the spans are 1.9 to 2, then 0 alone for the
  // signals at 0, then 0 to 0.2.
  if (Span(0, 0, true)) Span(0, to, false);
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("animation", &Animator::animation)
      .Field("speed", &Animator::speed)
      .Field("loop", &Animator::loop)
      .Field("playOnEnable", &Animator::playOnEnable)
      .Field("realTime", &Animator::realTime)
      .Op("Play", &Animator::Play)
      .Op("Stop", &Animator::Stop)
      .Op("SetSpeed", &Animator::SetSpeed);
}

}  // namespace rr
