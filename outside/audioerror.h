#pragma once

// Error codes of the program's audio engine. They use the numbers of the program's
// audio error table, so `BassErrorText` (core/basserrortext.h) shows the right German
// message for every one of them without a translation table.
namespace AudioError {
constexpr int Ok = 0;
constexpr int Memory = 1;        // out of memory
constexpr int FileOpen = 2;      // the file cannot be opened (missing, not a plain file)
constexpr int Driver = 3;        // no usable sound driver
constexpr int Handle = 5;        // the object was freed or never created
constexpr int Format = 6;        // sample format not supported by the device
constexpr int Position = 7;      // seek outside the stream
constexpr int Init = 8;          // output not initialised / initialising failed
constexpr int Start = 9;         // output not started / starting failed
constexpr int Already = 14;      // output initialised twice
constexpr int IllegalParam = 20; // a parameter is out of range
constexpr int Device = 23;       // no such output device
constexpr int NotPlaying = 24;   // the stream is not playing
constexpr int Create = 33;       // a file or child process cannot be created
constexpr int NotAvailable = 37; // data cannot be decoded / action not available
constexpr int FileForm = 41;     // not a sound file of a supported format
constexpr int Codec = 44;        // no decoder for the stream's codec
constexpr int Unknown = -1;      // anything else
} // namespace AudioError

// The last error of one engine object, read like the library's "ErrorGetCode".
// Each object keeps its own so two threads never read each other's codes.
class AudioErrorState {
public:
    int code() const { return m_code; }
    // Records `code` and returns whether it was Ok, so calls can end with `return fail(x)`.
    bool set(int code) {
        m_code = code;
        return code == AudioError::Ok;
    }
    void clear() { m_code = AudioError::Ok; }

private:
    int m_code = AudioError::Ok;
};
