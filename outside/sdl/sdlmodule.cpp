// The sound module's entry point: SDL's functions, for the program to call.
#include "outside/sdlapi.h"

extern "C" __attribute__((visibility("default"))) const SdlApi *zvSdlApi() {
    static const SdlApi api{
        .SetMainReady = &SDL_SetMainReady,
        .InitSubSystem = &SDL_InitSubSystem,
        .QuitSubSystem = &SDL_QuitSubSystem,
        .GetError = &SDL_GetError,
        .GetVersion = &SDL_GetVersion,
        .GetCurrentAudioDriver = &SDL_GetCurrentAudioDriver,
        .GetNumAudioDevices = &SDL_GetNumAudioDevices,
        .GetAudioDeviceName = &SDL_GetAudioDeviceName,
        .OpenAudioDevice = &SDL_OpenAudioDevice,
        .CloseAudioDevice = &SDL_CloseAudioDevice,
        .PauseAudioDevice = &SDL_PauseAudioDevice,
        .GetAudioDeviceStatus = &SDL_GetAudioDeviceStatus,
        .LockAudioDevice = &SDL_LockAudioDevice,
        .UnlockAudioDevice = &SDL_UnlockAudioDevice,
        .GetQueuedAudioSize = &SDL_GetQueuedAudioSize,
        .DequeueAudio = &SDL_DequeueAudio,
        .ClearQueuedAudio = &SDL_ClearQueuedAudio,
    };
    return &api;
}
