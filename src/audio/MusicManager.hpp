// The background music of a scene from four playlists (loading, main menu, gameplay,
// cutscene), each a sound table whose entries' clips form the list. Switching to a list plays a
// random track of it; every play schedules an advance for when the track would end, which
// moves the then-active list on by one track (from `currentTrackIndex`, not from the random
// pick), wrapping. Only the playing track's advance is kept: a switch, a stop or disabling the
// manager cancels it, so a new track plays to its own end and a stopped list stays stopped.
// One second after start the scene's list (per the two flags) restarts at its first track,
// unless a list already plays by then (a level's intro started its cutscene music): that one
// plays on.
// Reached through the audio facade's `musicManager`.
#pragma once

#include "audio/AudiosDataScriptable.hpp"
#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"

#include <string_view>
#include <vector>

class MusicManager : public rr::Component {
 public:
  using ClipList = std::vector<rr::AssetRef<rr::AudioClip>>;
  enum class Playlist { None, Loading, MainMenu, Gameplay, Cutscene };

  rr::AssetRef<AudiosDataScriptable> loadingBGMusicAudioData;  // its mixer group is the output of all music
  rr::AssetRef<AudiosDataScriptable> mainMenuBGMusicAudioData;
  rr::AssetRef<AudiosDataScriptable> gameplayBGMusicAudioData;
  rr::AssetRef<AudiosDataScriptable> cutsceneBGMusicAudioData;
  ClipList loadingBG_AudioClips;  // the four lists are filled from the tables at start
  ClipList mainBG_AudioClips;
  ClipList gameBG_AudioClips;
  ClipList cutsceneBG_AudioClips;
  Playlist currentMusicClips = Playlist::None;  // the active list
  rr::Ref<rr::AudioSource> audioSource;
  int currentTrackIndex = 0;
  bool playMainSceneMusic = false;  // the menu scene: its list plays from start
  bool playGameSceneMusic = false;  // the gameplay scene: its list plays from start

  void OnStart() override;
  void OnDisable() override;

  void PlayLoadingMusic();
  void PlayMainSceneMusic();
  void PlayGameSceneMusic();
  void PlayCutSceneMusic();
  void StopMusic();
  // Scheduled by the manager itself when a track starts; nothing else calls it.
  void NextTrack();

  // The active list; null when none has been chosen.
  ClipList* CurrentMusicClips();

  static void Reflect(rr::TypeBuilder<MusicManager>& t);

 private:
  rr::Routine Begin();
  void SwitchTo(Playlist list, std::string_view emptyMessage);
  void LoadTrack(int index);
  void PlayTrack();
};
