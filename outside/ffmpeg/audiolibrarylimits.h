#pragma once

// Caps what the audio libraries may allocate in one piece. A damaged file's chunk sizes
// would otherwise make FFmpeg allocate (and zero) gigabytes for a header of a few bytes;
// no real sound file needs a single buffer this large. Safe to call often: the cap is set
// once per process.
void limitAudioLibraryAllocations();
