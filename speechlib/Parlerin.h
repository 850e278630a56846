/* Parlerin: the speech library. It turns text into 16-bit PCM and hands
 * every rendered block, and every sentence boundary, to one callback that
 * the host installs. The station loads it at run time by file name
 * (PARLERIN_LIBRARY_FILE) with dlopen and finds each function with dlsym;
 * the pointer types below (Parlerin...Fn) are for that. Plain C, so that
 * nothing of the host's C++ crosses the boundary.
 *
 * Results: every function returns an int32_t. SetCallbackAndFormat always
 * returns 1; the others return PARLERIN_OK (0), PARLERIN_STOPPED (1) or a
 * negative PARLERIN_E_... code. No function throws, exits or prints.
 *
 * Threads: SetCallbackAndFormat, ParlerinVoiceAvailable and
 * ParlerinCanUnloadNow may be called from any thread. A Talk may be used
 * from any thread, but ParlerinTalkSay runs on one Talk at a time (a second
 * concurrent Say on the same Talk gets PARLERIN_E_BUSY). Says on different
 * Talks are serialised inside the library: the engine renders one text at a
 * time per process.
 *
 * Lifetime: once loaded, the library stays in memory until the process
 * ends (dlclose does not unmap it), because the engine's own helper thread
 * cannot be stopped and restarted safely; the library-wide callback and
 * format survive a dlclose/dlopen pair. A host that has installed a
 * callback must install a null one before the callback or its context
 * stops being valid. */
#ifndef BELLWARDEN_SPEECHLIB_PARLERIN_H_
#define BELLWARDEN_SPEECHLIB_PARLERIN_H_

#include <stdint.h>

#if defined(__GNUC__)
#define PARLERIN_EXPORT __attribute__((visibility("default")))
#else
#define PARLERIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The file name the station passes to dlopen. */
#define PARLERIN_LIBRARY_FILE "libparlerin.so"

/* Callback messages. */
enum {
  /* data points to `length` (> 0, even) bytes of audio in the installed
   * format, valid only during the call. */
  PARLERIN_MSG_AUDIO = 1,
  /* A sentence starts here: data is NULL and length 0. It comes after all
   * audio that precedes the sentence and before any audio of it, so the
   * first sentence's boundary precedes the first audio. Sent only during
   * ParlerinTalkSay. */
  PARLERIN_MSG_SENTENCE = 2
};

/* Results. */
enum {
  PARLERIN_OK = 0,
  PARLERIN_STOPPED = 1,      /* the callback returned 0: Say ended early */
  PARLERIN_E_ARGUMENT = -1,  /* a null handle or text, a bad seek */
  PARLERIN_E_BUSY = -2,      /* this Talk is already saying something */
  PARLERIN_E_FORMAT = -3,    /* the installed format is not one we render */
  PARLERIN_E_NO_ENGINE = -4, /* the engine's data cannot be loaded */
  PARLERIN_E_NO_VOICE = -5,  /* no voice of that name is installed */
  PARLERIN_E_ENGINE = -6     /* the engine failed while rendering */
};

/* Seek origins. */
enum { PARLERIN_SEEK_SET = 0, PARLERIN_SEEK_CUR = 1, PARLERIN_SEEK_END = 2 };

/* A RIFF wave format record, exactly 18 bytes, little-endian fields in
 * the order of a "fmt " chunk followed by the extra size. */
#pragma pack(push, 1)
typedef struct ParlerinWaveFormat {
  uint16_t format_tag; /* 1 = PCM */
  uint16_t channels;
  uint32_t samples_per_sec;
  uint32_t avg_bytes_per_sec;
  uint16_t block_align;
  uint16_t bits_per_sample;
  uint16_t extra_size; /* always 0 in what the library keeps */
} ParlerinWaveFormat;
#pragma pack(pop)

/* The host's callback: `context` is the value installed with it. The
 * result matters only during ParlerinTalkSay: 0 asks the library to stop
 * rendering (Say then returns PARLERIN_STOPPED without further
 * callbacks), any other value lets it go on. It is called on the thread
 * that runs ParlerinTalkSay (or ParlerinTalkWrite). It may block, which
 * holds the rendering. A ParlerinTalkSay made from inside it returns
 * PARLERIN_E_BUSY (and ParlerinVoiceAvailable 0). */
typedef int32_t (*SpeechCallback)(void* context, int32_t message,
                                  const void* data, uint32_t length);

/* Installs the library-wide callback, its context and the output format
 * (18 bytes are copied; a null format clears it; the extra size is stored
 * as 0 and extra bytes are never read). A null callback disconnects the
 * host. A Say already running keeps the callback and format it started
 * with. Returns 1. */
PARLERIN_EXPORT int32_t SetCallbackAndFormat(SpeechCallback callback,
                                             void* context,
                                             const ParlerinWaveFormat* format);

typedef struct ParlerinTalk ParlerinTalk;

/* A new Talk at stream position 0 with the default voice, or NULL when out
 * of memory. Release it with ParlerinTalkRelease. */
PARLERIN_EXPORT ParlerinTalk* ParlerinTalkCreate(void);

/* Destroys the Talk. NULL is ignored. REQUIRES: no call on it is running. */
PARLERIN_EXPORT void ParlerinTalkRelease(ParlerinTalk* talk);

/* Chooses the engine voice for later Says: a voice name ("en-us", "de",
 * "en-us+f3" with a variant) or else a language a voice speaks ("en-gb");
 * NULL or "" selects the default: the environment variable PARLERIN_VOICE
 * when set, else "en-us". Names made of anything but letters, digits, '-',
 * '_' and '+', and MBROLA voices ("mb-..."), which need an outside
 * program, are refused with PARLERIN_E_NO_VOICE and change nothing.
 * Whether the voice is installed is found out by Say. */
PARLERIN_EXPORT int32_t ParlerinTalkSetVoice(ParlerinTalk* talk,
                                             const char* voice);

/* Speaks `text` (UTF-8, or 8-bit text, NUL-terminated; markup is not
 * interpreted) synchronously: it returns when all of it has been rendered
 * and delivered. It takes a copy of the library-wide callback, context and
 * format when it starts, and calls that callback with PARLERIN_MSG_AUDIO
 * for each rendered block, converted to the format's rate, and with
 * PARLERIN_MSG_SENTENCE at each sentence start. Each audio block also
 * passes through ParlerinTalkWrite's accounting (the stream position
 * grows by its length). With no callback installed the text is rendered
 * and counted but nobody hears it.
 *
 * The format must be PCM, 1 channel, 16 bits, 4000 to 96000 Hz (the
 * station uses 8000, 11025 and 22050); otherwise PARLERIN_E_FORMAT and no
 * callback. An empty text renders nothing: PARLERIN_OK, no callback.
 * Returns PARLERIN_OK, PARLERIN_STOPPED when the callback returned 0,
 * PARLERIN_E_NO_VOICE (no callback made) when the Talk's voice is not
 * installed, or another negative code. */
PARLERIN_EXPORT int32_t ParlerinTalkSay(ParlerinTalk* talk, const char* text);

/* The output-stream side: hands `count` bytes to the library-wide
 * callback (if one is installed, and count > 0) as PARLERIN_MSG_AUDIO,
 * stores count in *written when written is not NULL, and advances the
 * position by count. PARLERIN_E_ARGUMENT for a null talk, or null data
 * with count > 0; otherwise PARLERIN_OK. */
PARLERIN_EXPORT int32_t ParlerinTalkWrite(ParlerinTalk* talk, const void* data,
                                          uint32_t count, uint32_t* written);

/* Moves the stream position: PARLERIN_SEEK_SET to `move`, PARLERIN_SEEK_CUR
 * by `move` (negative moves go back), PARLERIN_SEEK_END always to 0. A
 * target before 0 or an unknown origin is PARLERIN_E_ARGUMENT and leaves
 * the position alone. The new position goes to *new_position when that is
 * not NULL (also with move 0 from the current position, to read it). */
PARLERIN_EXPORT int32_t ParlerinTalkSeek(ParlerinTalk* talk, int64_t move,
                                         int32_t origin,
                                         uint64_t* new_position);

/* Copies the library-wide format (18 bytes, all zero when none is
 * installed) into *format. PARLERIN_E_ARGUMENT for null pointers. */
PARLERIN_EXPORT int32_t ParlerinTalkGetFormat(ParlerinTalk* talk,
                                              ParlerinWaveFormat* format);

/* 1 when the engine loads and the voice (NULL or "" for the default) is
 * installed, else 0. It may take some milliseconds the first time. */
PARLERIN_EXPORT int32_t ParlerinVoiceAvailable(const char* voice);

/* 1 when no Talk exists, else 0. */
PARLERIN_EXPORT int32_t ParlerinCanUnloadNow(void);

typedef int32_t (*ParlerinSetCallbackAndFormatFn)(SpeechCallback, void*,
                                                  const ParlerinWaveFormat*);
typedef ParlerinTalk* (*ParlerinTalkCreateFn)(void);
typedef void (*ParlerinTalkReleaseFn)(ParlerinTalk*);
typedef int32_t (*ParlerinTalkSetVoiceFn)(ParlerinTalk*, const char*);
typedef int32_t (*ParlerinTalkSayFn)(ParlerinTalk*, const char*);
typedef int32_t (*ParlerinTalkWriteFn)(ParlerinTalk*, const void*, uint32_t,
                                       uint32_t*);
typedef int32_t (*ParlerinTalkSeekFn)(ParlerinTalk*, int64_t, int32_t,
                                      uint64_t*);
typedef int32_t (*ParlerinTalkGetFormatFn)(ParlerinTalk*, ParlerinWaveFormat*);
typedef int32_t (*ParlerinVoiceAvailableFn)(const char*);
typedef int32_t (*ParlerinCanUnloadNowFn)(void);

#ifdef __cplusplus
} /* extern "C" */
static_assert(sizeof(ParlerinWaveFormat) == 18,
              "a wave format record is 18 bytes");
#endif

#endif /* BELLWARDEN_SPEECHLIB_PARLERIN_H_ */
