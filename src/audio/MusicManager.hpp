// The background music of a scene from four playlists (loading, main menu, gameplay,
// cutscene). Reached through the audio facade's `musicManager`.
#pragma once

#include "platform/engine/AudioSource.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/TypeRegistry.hpp"

class MusicManager : public rr::Component {
 public:
  rr::Ref<rr::AudioSource> audioSource;
  int currentTrackIndex = 0;
  bool playMainSceneMusic = false;
  bool playGameSceneMusic = false;

  void PlayLoadingMusic();
  void PlayGameSceneMusic();
  void PlayCutSceneMusic();
  void StopMusic();

  static void Reflect(rr::TypeBuilder<MusicManager>& t);
};
