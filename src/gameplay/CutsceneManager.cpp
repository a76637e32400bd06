#include "gameplay/CutsceneManager.hpp"

#include "ads/AdsManager.hpp"
#include "audio/AudioManager.hpp"
#include "gameplay/LevelManager.hpp"
#include "menus/GlobalValues.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Button.hpp"

namespace {

void SetActive(const rr::Ref<rr::SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

void PlayAllCrowdSounds() {
  if (AudioManager::instance) AudioManager::instance->PlayAllCrowdSounds();
}

}  // namespace

void CutsceneManager::OnEnable() {
  levelManager = rr::World::Current().FindObjectOfType<LevelManager>();
  forAds = false;
  if (playableDirector) {
    playableDirector->played.Add(this, &CutsceneManager::OnTimelinePlayed);
    playableDirector->stopped.Add(this, &CutsceneManager::OnTimelineStopped);
  }
  if (currentCutscenePlayTime == CutscenePlayTime::OnActivate) PlayCutscene();
}

void CutsceneManager::OnStart() {
  if (currentCutscenePlayTime == CutscenePlayTime::OnStart) PlayCutscene();
}

void CutsceneManager::OnDestroy() {
  if (playableDirector) {
    playableDirector->played.Remove(this, &CutsceneManager::OnTimelinePlayed);
    playableDirector->stopped.Remove(this, &CutsceneManager::OnTimelineStopped);
  }
}

void CutsceneManager::PlayCutscene() {
  ended_ = false;
  skipped_ = false;
  if (playableDirector) {
    playableDirector->Owner().SetActive(true);
    playableDirector->Play();
  } else {
    rr::Log::Warn("{}: the cutscene has no timeline player assigned", Owner().Path());
  }
  if (AudioManager::instance) AudioManager::instance->PlayCutSceneMusic();
}

void CutsceneManager::StopCutscene() {
  if (playableDirector && isPlaying) playableDirector->Stop();
}

void CutsceneManager::OnTimelinePlayed(rr::TimelinePlayer& player) {
  if (&player != playableDirector.Get()) return;
  isPlaying = true;
  OnCutsceneStart();
  if (levelManager && levelManager->SkipCutscene) {
    levelManager->SkipCutscene->Owner().SetActive(true);
    levelManager->SkipCutscene->interactable = true;
    levelManager->SkipCutscene->onClick.AddListener(this, &CutsceneManager::CutsceneSkipwithAds);
  }
}

void CutsceneManager::OnCutsceneStart() {
  if (levelManager) SetActive(levelManager->gameplayPanel, false);
  OnStartCutsceneDelegateEvent.Raise();
  OnStartCutsceneEvent.Invoke();
  rr::Log::Info("Cutscene started. Duration: {} seconds", GetCutsceneDuration());
}

void CutsceneManager::OnTimelineStopped(rr::TimelinePlayer& player) {
  if (&player != playableDirector.Get()) return;
  isPlaying = false;
  PlayAllCrowdSounds();
  // Our own end handling switched the timeline off while it played (a skip): that handling
  // is already under way, and running it again here would raise the end events twice.
  if (ending_) return;
  // A skip has its end coming (3 s after the press): the stop the skip makes, or a timeline
  // reaching its own end in the meantime, leaves the end to it, so the cutscene ends once.
  if (skipped_ || IsScheduled("OnCutsceneEnd")) return;
  OnCutsceneEnd();
  if (LevelManager* lm = LevelManager::instance.Get()) {
    SetActive(lm->vehicleCameraObj, true);
    SetActive(lm->loadingPaneldemo, false);
  }
}

void CutsceneManager::OnCutsceneEnd() {
  // Once per PlayCutscene: a second end would show the objectives' lines and rows again.
  if (ended_) return;
  ended_ = true;
  if (LevelManager* lm = LevelManager::instance.Get()) SetActive(lm->vehicleCameraObj, true);
  if (playableDirector) {
    ending_ = true;
    playableDirector->Owner().SetActive(false);
    ending_ = false;
  }
  if (levelManager) {
    SetActive(levelManager->gameplayPanel, true);
    if (levelManager->SkipCutscene) levelManager->SkipCutscene->Owner().SetActive(false);
  }
  OnEndCutsceneDelegateEvent.Raise();
  OnEndCutsceneEvent.Invoke();
  if (!forAds) {
    if (AdsManager::Instance) AdsManager::Instance->ShowMrecWithFallback();
    GlobalValues::HideBanner = false;
    Schedule("Adfail", 1.5f);
  }
  if (LevelManager* lm = LevelManager::instance.Get()) SetActive(lm->loadingPaneldemo, false);
}

void CutsceneManager::Adfail() {
  if (LevelManager* lm = LevelManager::instance.Get()) SetActive(lm->loadingPaneldemo, false);
}

void CutsceneManager::CutsceneSkipwithAds() {
  // The first press skips; later ones (a double tap, or a press after the end) do nothing.
  if (skipped_ || ended_) return;
  if (levelManager && levelManager->SkipCutscene) levelManager->SkipCutscene->interactable = false;
  if (LevelManager* lm = LevelManager::instance.Get()) SetActive(lm->loadingPaneldemo, true);
  if (AdsManager::Instance) {
    AdsManager::Instance->ShowMrecWithFallback();
    AdsManager::Instance->ShowInterstitialWithFallback_WithLoading();
  }
  delaySkipCutseen();
}

void CutsceneManager::delaySkipCutseen() {
  if (ended_ || IsScheduled("OnCutsceneEnd")) return;
  skipped_ = true;
  // A skip in a slowed or frozen stretch of the cutscene still ends it 3 s later.
  rr::Clock::SetScale(1);
  PlayAllCrowdSounds();
  if (LevelManager* lm = LevelManager::instance.Get()) SetActive(lm->loadingPaneldemo, true);
  forAds = true;
  Schedule("OnCutsceneEnd", 3.0f);
  // The skipped timeline stops here, so none of its signals (slow motion, its own stop) runs on.
  if (playableDirector && isPlaying) playableDirector->Stop();
}

double CutsceneManager::GetCutsceneDuration() { return playableDirector ? playableDirector->Duration() : 0.0; }

uint64_t CutsceneManager::SubscribeToStart(CutsceneEventHandler callback) {
  return OnStartCutsceneDelegateEvent.Add(std::move(callback));
}

uint64_t CutsceneManager::SubscribeToEnd(CutsceneEventHandler callback) {
  return OnEndCutsceneDelegateEvent.Add(std::move(callback));
}

void CutsceneManager::SetTimeScale(float _float) { rr::Clock::SetScale(_float); }

void CutsceneManager::playBlast() {
  if (blastAudio) blastAudio->Play();
}

void CutsceneManager::Reflect(rr::TypeBuilder<CutsceneManager>& t) {
  t.Field("currentCutscenePlayTime", &CutsceneManager::currentCutscenePlayTime)
      .Field("playableDirector", &CutsceneManager::playableDirector)
      .Field("levelManager", &CutsceneManager::levelManager)
      .Field("OnStartCutsceneEvent", &CutsceneManager::OnStartCutsceneEvent)
      .Field("OnEndCutsceneEvent", &CutsceneManager::OnEndCutsceneEvent)
      .Field("forAds", &CutsceneManager::forAds)
      .Field("isPlaying", &CutsceneManager::isPlaying)
      .Field("blastAudio", &CutsceneManager::blastAudio)
      .Op("PlayCutscene", &CutsceneManager::PlayCutscene)
      .Op("StopCutscene", &CutsceneManager::StopCutscene)
      .Op("OnCutsceneStart", &CutsceneManager::OnCutsceneStart)
      .Op("OnCutsceneEnd", &CutsceneManager::OnCutsceneEnd)
      .Op("CutsceneSkipwithAds", &CutsceneManager::CutsceneSkipwithAds)
      .Op("delaySkipCutseen", &CutsceneManager::delaySkipCutseen)
      .Op("Adfail", &CutsceneManager::Adfail)
      .Op("SetTimeScale", &CutsceneManager::SetTimeScale)
      .Op("playBlast", &CutsceneManager::playBlast);
}
