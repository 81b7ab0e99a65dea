#include "outside/ffmpeg/audiolibrarylimits.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <mutex>

void limitAudioLibraryAllocations() {
    // Cover pictures inside audio files stay far below this.
    constexpr size_t MaxAllocation = size_t(256) << 20;
    static std::once_flag once;
    std::call_once(once, [] { av_max_alloc(MaxAllocation); });
}
