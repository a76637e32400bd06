// Plays a level's cutscene on its timeline player: hides the gameplay HUD while it plays and
// shows the skip button; when the timeline stops (or 3 s after a skip) it brings back the
// follow camera and the HUD, raises its end events and, after a normal end, asks for the
// medium-rectangle ad. Levels without a cutscene call OnCutsceneEnd directly to put the HUD
// into its after-cutscene state. The timeline's played/stopped handlers are added each time
// the component is enabled and removed only when it is destroyed. The end is handled once per
// PlayCutscene, however many handlers, stops and skips there are, so the end events (and what
// they show, such as the objectives) come once. The skip works on its first press only (the
// button is then not interactable until the next cutscene starts): it sets the time scale back
// to 1, stops the timeline and ends the cutscene 3 s later.
#pragma once

#include "gameplay/CutscenePlayTime.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Event.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/TimelinePlayer.hpp"

#include <functional>

class LevelManager;

class CutsceneManager : public rr::Component {
 public:
  using CutsceneEventHandler = std::function<void()>;

  CutscenePlayTime currentCutscenePlayTime = CutscenePlayTime::None;
  rr::Ref<rr::TimelinePlayer> playableDirector;
  rr::Ref<LevelManager> levelManager;
  rr::Event<> OnStartCutsceneDelegateEvent;
  rr::Event<> OnEndCutsceneDelegateEvent;
  rr::SceneEvent OnStartCutsceneEvent;
  rr::SceneEvent OnEndCutsceneEvent;
  bool forAds = false;
  bool isPlaying = false;
  rr::Ref<rr::AudioSource> blastAudio;

  void OnEnable() override;
  void OnStart() override;
  void OnDestroy() override;

  void PlayCutscene();
  void StopCutscene();
  void OnCutsceneStart();
  void OnCutsceneEnd();
  void CutsceneSkipwithAds();
  void delaySkipCutseen();
  double GetCutsceneDuration();
  uint64_t SubscribeToStart(CutsceneEventHandler callback);
  uint64_t SubscribeToEnd(CutsceneEventHandler callback);
  void SetTimeScale(float _float);
  void playBlast();
  // Hides the level manager's loading overlay (scheduled 1.5 s after a normal end).
  void Adfail();

  static void Reflect(rr::TypeBuilder<CutsceneManager>& t);

 private:
  void OnTimelinePlayed(rr::TimelinePlayer& player);
  void OnTimelineStopped(rr::TimelinePlayer& player);
  bool ending_ = false;   // OnCutsceneEnd is switching the timeline off
  bool ended_ = false;    // this PlayCutscene's end has been handled
  bool skipped_ = false;  // this PlayCutscene has been skipped: its end comes from the skip
};
