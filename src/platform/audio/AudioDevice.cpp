/*
 * Brings up SDL audio and the mixer as a pair, trying a second time on the silent driver, and
 * shuts both down when the object goes.
 */
#include "platform/audio/AudioDevice.hpp"

#include "platform/engine/core/Log.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

namespace rr {

namespace {

bool TryOpen(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    why = Mix_GetError();
    // Undoes the init, so the second try starts SDL audio afresh and picks up the driver hint.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string& why) {
  std::string first;
  if (!TryOpen(first)) {
    // No device: SDL's dummy driver takes the sound and drops it.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    std::string second;
    if (!TryOpen(second)) {
      why = "no sound device (" + first + ") and no dummy driver (" + second + ")";
      return nullptr;
    }
    Log::Info("No sound device ({}); the game plays silently", first);
  }
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  Uint16 format = 0;
  // The mixer may settle on other values than requested, so the real ones are read back.
  Mix_QuerySpec(&d->rate_, &format, &d->channels_);
  d->sixteenBit_ = format == AUDIO_S16SYS;
  const char* drv = SDL_GetCurrentAudioDriver();
  d->driver_ = drv ? drv : "?";
  Mix_AllocateChannels(32);
  return d;
}

AudioDevice::~AudioDevice() {
  // Stops all channels before the mixer closes.
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace rr
