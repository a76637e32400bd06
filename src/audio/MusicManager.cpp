#include "audio/MusicManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"

namespace {

void AppendClips(const rr::AssetRef<AudiosDataScriptable>& table, MusicManager::ClipList& list) {
  if (!table) return;
  for (const AudioFileData& entry : table->audioData)
    if (entry.soundClip) list.push_back(entry.soundClip);
}

}  // namespace

void MusicManager::OnStart() { StartRoutine(Begin()); }

void MusicManager::OnDisable() { CancelScheduled("NextTrack"); }

MusicManager::ClipList* MusicManager::CurrentMusicClips() {
  switch (currentMusicClips) {
    case Playlist::Loading: return &loadingBG_AudioClips;
    case Playlist::MainMenu: return &mainBG_AudioClips;
    case Playlist::Gameplay: return &gameBG_AudioClips;
    case Playlist::Cutscene: return &cutsceneBG_AudioClips;
    case Playlist::None: break;
  }
  return nullptr;
}

rr::Routine MusicManager::Begin() {
  AppendClips(loadingBGMusicAudioData, loadingBG_AudioClips);
  AppendClips(mainMenuBGMusicAudioData, mainBG_AudioClips);
  AppendClips(gameplayBGMusicAudioData, gameBG_AudioClips);
  AppendClips(cutsceneBGMusicAudioData, cutsceneBG_AudioClips);
  co_await rr::Wait(1.0);
  if (audioSource && loadingBGMusicAudioData) audioSource->output = loadingBGMusicAudioData->soundAudioMixerGroup;
  // Music chosen during the wait and playing keeps playing: restarting the scene's list here
  // would cut a level's intro music one second in.
  if (currentMusicClips != Playlist::None && audioSource && audioSource->IsPlaying()) co_return;
  if (playMainSceneMusic) PlayMainSceneMusic();
  if (playGameSceneMusic) PlayGameSceneMusic();
  ClipList* list = CurrentMusicClips();
  if (!list || list->empty()) {
    rr::Log::Warn("No tracks assigned to the musicTracks array!");
    co_return;
  }
  currentTrackIndex = 0;
  LoadTrack(0);
  PlayTrack();
}

void MusicManager::SwitchTo(Playlist list, std::string_view emptyMessage) {
  if (audioSource) audioSource->Stop();
  CancelScheduled("NextTrack");  // the old track's advance would cut the new one short
  currentMusicClips = list;
  const int n = int(CurrentMusicClips()->size());
  if (n <= 0) {
    rr::Log::Warn(emptyMessage);
    return;
  }
  LoadTrack(rr::Random::Range(0, n - 1));  // the pick leaves currentTrackIndex as it is
  PlayTrack();
}

void MusicManager::PlayLoadingMusic() { SwitchTo(Playlist::Loading, "Loading BG music list is EMPTY!"); }

void MusicManager::PlayMainSceneMusic() {
  if (!audioSource) {
    rr::Log::Warn("{}: the music audio source is missing; no main menu music", Owner().Path());
    return;
  }
  SwitchTo(Playlist::MainMenu, "Main menu BG music list is EMPTY!");
}

void MusicManager::PlayGameSceneMusic() { SwitchTo(Playlist::Gameplay, "Gameplay BG music list is EMPTY!"); }

void MusicManager::PlayCutSceneMusic() { SwitchTo(Playlist::Cutscene, "Cutscene BG music list is EMPTY!"); }

// The advance belongs to the track that was playing: with it stopped, nothing moves on.
void MusicManager::StopMusic() {
  if (audioSource) audioSource->Stop();
  CancelScheduled("NextTrack");
}

void MusicManager::NextTrack() {
  ClipList* list = CurrentMusicClips();
  const int n = list ? int(list->size()) : 0;
  if (n <= 0) return;
  currentTrackIndex = (currentTrackIndex + 1) % n;
  LoadTrack(currentTrackIndex);
  PlayTrack();
}

void MusicManager::LoadTrack(int index) {
  ClipList* list = CurrentMusicClips();
  if (!list || list->empty()) {
    rr::Log::Error("No music clips available to load!");
    return;
  }
  const int n = int(list->size());
  if (index < 0 || index >= n) {
    rr::Log::Warn("Invalid track index {}. Available clips: {}", index, n);
    index = 0;
  }
  if (!audioSource) return;  // reported when the track would play
  audioSource->clip = (*list)[size_t(index)];
  rr::Log::Info("Loaded track: " + audioSource->ClipName());
}

void MusicManager::PlayTrack() {
  if (!audioSource) {
    rr::Log::Warn("{}: the music audio source is gone; no track plays", Owner().Path());
    return;
  }
  if (!audioSource->clip) return;
  audioSource->Play();
  rr::Log::Info("Playing track: " + audioSource->ClipName());
  CancelScheduled("NextTrack");  // one advance, for the track now playing
  Schedule("NextTrack", audioSource->clip->length - audioSource->PlaybackTime());
}

void MusicManager::Reflect(rr::TypeBuilder<MusicManager>& t) {
  t.Field("loadingBGMusicAudioData", &MusicManager::loadingBGMusicAudioData)
      .Field("mainMenuBGMusicAudioData", &MusicManager::mainMenuBGMusicAudioData)
      .Field("gameplayBGMusicAudioData", &MusicManager::gameplayBGMusicAudioData)
      .Field("cutsceneBGMusicAudioData", &MusicManager::cutsceneBGMusicAudioData)
      .Field("loadingBG_AudioClips", &MusicManager::loadingBG_AudioClips)
      .Field("mainBG_AudioClips", &MusicManager::mainBG_AudioClips)
      .Field("gameBG_AudioClips", &MusicManager::gameBG_AudioClips)
      .Field("cutsceneBG_AudioClips", &MusicManager::cutsceneBG_AudioClips)
      .Field("audioSource", &MusicManager::audioSource)
      .Field("currentTrackIndex", &MusicManager::currentTrackIndex)
      .Field("playMainSceneMusic", &MusicManager::playMainSceneMusic)
      .Field("playGameSceneMusic", &MusicManager::playGameSceneMusic)
      .Op("PlayLoadingMusic", &MusicManager::PlayLoadingMusic)
      .Op("PlayMainSceneMusic", &MusicManager::PlayMainSceneMusic)
      .Op("PlayGameSceneMusic", &MusicManager::PlayGameSceneMusic)
      .Op("PlayCutSceneMusic", &MusicManager::PlayCutSceneMusic)
      .Op("StopMusic", &MusicManager::StopMusic)
      .Op("NextTrack", &MusicManager::NextTrack);
}
