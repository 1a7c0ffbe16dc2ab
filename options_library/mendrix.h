/* The entry points of libmendrix.so, the options and setup library that the
 * studio and the player both call. Text arguments are UTF-8 and belong to the
 * caller; results are integers, HRESULTs or booleans. Every entry point catches
 * everything: nothing is thrown across this boundary.
 *
 * The player loads it on first use through options_client.h, the studio at
 * start the same way. Every dialog runs modally on the calling thread. A host
 * without its own wxApp calls DoOption(999) first. */
#ifndef PRISMADEL_OPTIONS_LIBRARY_MENDRIX_H
#define PRISMADEL_OPTIONS_LIBRARY_MENDRIX_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define MENDRIX_EXPORT __attribute__((visibility("default")))

/* Runs one option code (see options_library/option_codes.h) without arguments. */
MENDRIX_EXPORT int DoOption(int code);
/* Runs one option code with up to three texts (any of them may be null). */
MENDRIX_EXPORT int DoOptionS(int code, const char* s1, const char* s2, const char* s3);
/* Runs one option code with a number (the hint id of code 1010). */
MENDRIX_EXPORT int DoOptionN(int code, int n);
/* The form a launcher calls: runs 999 and then the decimal code in commandLine.
 * window and instance are not used. */
MENDRIX_EXPORT void DoOptionExtW(void* window, void* instance, const char* commandLine, int show);
/* Starts the program of a command line ("path" /switch ...; quotes group, no shell).
 * True when it started; on failure a message is shown only when showError is true. */
MENDRIX_EXPORT bool EnsureCreateProcess(const char* commandLine, bool showError);
/* Opens a web address (http or https) or an existing file with the desktop's handler,
 * or starts an existing program with parameters. verb: null, "" or "open". */
MENDRIX_EXPORT bool EnsureShellExecute(const char* verb, const char* file, const char* parameters);
/* The path of the preview document (name null: "Preview.dat") in the product's
 * folder below the user's cache folder, which is created. cch counts bytes with
 * the terminator. An HRESULT: E_POINTER, E_INVALIDARG, or the folder's failure. */
MENDRIX_EXPORT int32_t GetPreviewDatFileName(char* out, int cch, const char* name);
/* The host's quit request (the player's SIGTERM): while a window of the library is
 * open the check is asked several times a second, and once it answers non-zero
 * every open window ends as by Cancel. Null stops asking. */
typedef int (*QuitCheckFn)(void);
MENDRIX_EXPORT void SetQuitCheck(QuitCheckFn check);
/* "Select as my screen saver" (the set-up wizard's and the studio's): the player at
 * playerPath becomes the user's XScreenSaver display mode and the XScreenSaver
 * settings open with it selected; every failure is told to the user. 0 when the
 * settings were opened, else an HRESULT. */
MENDRIX_EXPORT int32_t SelectScreenSaver(const char* playerPath);

typedef int (*DoOptionFn)(int);
typedef int (*DoOptionSFn)(int, const char*, const char*, const char*);
typedef int (*DoOptionNFn)(int, int);
typedef void (*DoOptionExtWFn)(void*, void*, const char*, int);
typedef bool (*EnsureCreateProcessFn)(const char*, bool);
typedef bool (*EnsureShellExecuteFn)(const char*, const char*, const char*);
typedef int32_t (*GetPreviewDatFileNameFn)(char*, int, const char*);
typedef void (*SetQuitCheckFn)(QuitCheckFn);
typedef int32_t (*SelectScreenSaverFn)(const char*);

#ifdef __cplusplus
}
#endif

#endif
