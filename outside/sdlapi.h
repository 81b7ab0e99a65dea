#pragma once

#include <SDL.h>

// The SDL functions the program uses, from the sound module (zelvanore-sdl.so), which is the
// only part of the program linked against SDL: a program that never plays or records never
// maps it. Only the sources of outside/ include this (SDL's headers are not the layers'
// business above it).
struct SdlApi {
    decltype(&::SDL_SetMainReady) SetMainReady;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetVersion) GetVersion;
    decltype(&::SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
    decltype(&::SDL_GetNumAudioDevices) GetNumAudioDevices;
    decltype(&::SDL_GetAudioDeviceName) GetAudioDeviceName;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&::SDL_LockAudioDevice) LockAudioDevice;
    decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice;
    decltype(&::SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&::SDL_DequeueAudio) DequeueAudio;
    decltype(&::SDL_ClearQueuedAudio) ClearQueuedAudio;
};

class QString;

// The sound module's functions, loaded on the first call (from any thread); null when the
// module cannot be loaded, with `why` (when given) saying so.
const SdlApi *sdlApi(QString *why = nullptr);
// For code that runs while an SdlAudioSession is open, which proves the module is there.
inline const SdlApi &sdl() {
    return *sdlApi();
}

inline constexpr char SdlModuleName[] = "zelvanore-sdl.so";
inline constexpr char SdlModuleEntryPoint[] = "zvSdlApi";
