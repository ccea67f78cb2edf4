// The background music player: a hidden window of class "MUSIC" that takes play, stop, pause,
// volume and elapsed-time requests as messages, and one stream thread per piece that keeps a
// 256 KB DirectSound ring filled from a WAVE file (intro file, then its loop file).
#pragma once

#include "platform/kernel/types.h"
#include "platform/sound/wave_format.h"

namespace tovrane {

// Messages of the "MUSIC" window. Play: wParam the mode (0 once, 1 loop, 2 intro then loop),
// lParam the wide path (copied). Pause: wParam 1 pause, 0 resume. Volume: wParam 0..10000.
// Elapsed: returns the playing time in ms.
inline constexpr UINT kMusicPlay = 0x400;
inline constexpr UINT kMusicStop = 0x401;
inline constexpr UINT kMusicPause = 0x402;
inline constexpr UINT kMusicVolume = 0x403;
inline constexpr UINT kMusicElapsed = 0x404;
inline constexpr UINT_PTR kMusicFadeTimerId = 2;
inline constexpr int kMusicFullVolume = 10000;

// (Re)creates the "MUSIC" window after DirectSound::Initialize; null when it cannot be made
// (no DirectSound object). A previous window is stopped and destroyed first. The window is
// message-only: it has the queue of the calling thread and no screen.
HWND CreateMusicWindow();
// Stops and destroys the window and unregisters its class (the application's exit).
void DestroyMusicWindow();
HWND MusicWindow();
LRESULT MusicPlayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Stops a running fade, stops the piece and restores the target volume.
void MusicStop();
// Pauses (TRUE) or resumes; the window's reply, 0 without window.
LRESULT MusicPause(BOOL pause);
// Fades the volume to `target` (0..10000) over `duration_ms` in 50 ms ticks; the timer result,
// 0 when nothing was done.
UINT_PTR MusicFade(DWORD duration_ms, int target);
// Whether a volume fade runs (its step is not 0), and whether a piece plays.
bool MusicFading();
bool MusicIsPlaying();
// The master level (0..10000, 10000 at start) capping the volume the next volume message
// applies: the music cap a window disguise lowers to 0 and puts back.
void SetMusicMasterLevel(int level);
int MusicMasterLevel();

// Ends the stream thread and waits for it. Called before sounds are destroyed wholesale
// (DirectSound re-initialisation and shutdown); never under the sound lock.
void StopMusicStream();

// The decoder that learns a loop file's PCM size (the engine core's whole-file decoder);
// the device's own DecodeSoundFile without limit when none is installed.
using WholeSoundDecoder = DWORD (*)(LPCWSTR path, BYTE** samples, WAVEFORMATEX* format, float gain);
void SetWholeSoundDecoder(WholeSoundDecoder decoder);

namespace test {
// The stream thread's wait between polls (100 ms unless set).
void SetMusicPollMilliseconds(DWORD milliseconds);
// Polls the stream threads have completed since the program started.
unsigned MusicPollCount();
// Waits until the count of polls reaches `count`, at most `seconds`; false when it did not.
bool WaitForMusicPolls(unsigned count, double seconds);
bool MusicPlaying();
bool MusicPaused();
int MusicCurrentVolume();
}  // namespace test

}  // namespace tovrane
