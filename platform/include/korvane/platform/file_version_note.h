/* The file-version stamp: one ELF note that the build writes into every deliverable and
 * ReadFileVersionStamp (file_version.h) reads back without loading the file.
 *
 * Layout, in the file's own byte order, each word 32 bits, padded to 4 bytes:
 *   namesz = 8 | descsz = length of the text + 1 | type = 1 | "Korvane\0" | text "\0" pad
 * The note lives in its own allocated section, so the linker also lists it in a PT_NOTE
 * segment and stripping keeps it. C and C++ both include this header (the build's
 * generated stamp source is C). */
#ifndef KORVANE_PLATFORM_FILE_VERSION_NOTE_H_
#define KORVANE_PLATFORM_FILE_VERSION_NOTE_H_

#define KORVANE_FILE_VERSION_NOTE_SECTION ".note.korvane.version"
#define KORVANE_FILE_VERSION_NOTE_OWNER "Korvane"
#define KORVANE_FILE_VERSION_NOTE_TYPE 1u
/* Longest version text a reader accepts. */
#define KORVANE_FILE_VERSION_MAX_TEXT 63u

/* Defines the note for the version text `text` (a string literal). */
#define KORVANE_FILE_VERSION_NOTE(text)                                                           \
  __attribute__((used, aligned(4),                                                                \
                 section(KORVANE_FILE_VERSION_NOTE_SECTION))) static const struct {               \
    unsigned int namesz, descsz, type;                                                            \
    char owner[sizeof KORVANE_FILE_VERSION_NOTE_OWNER];                                           \
    char desc[(sizeof(text) + 3u) & ~3u];                                                         \
  } korvane_file_version_note = {sizeof KORVANE_FILE_VERSION_NOTE_OWNER, sizeof(text),            \
                                 KORVANE_FILE_VERSION_NOTE_TYPE, KORVANE_FILE_VERSION_NOTE_OWNER, \
                                 text}

/* The applet note: a plug-in that carries it is a Control Panel applet, which the launcher
 * finds without loading the plug-ins that are none. Same owner, this type, text "CPlApplet". */
#define KORVANE_APPLET_NOTE_TYPE 2u
#define KORVANE_APPLET_NOTE_TEXT "CPlApplet"
#define KORVANE_APPLET_NOTE()                                                          \
  __attribute__((used, aligned(4),                                                     \
                 section(KORVANE_FILE_VERSION_NOTE_SECTION))) static const struct {    \
    unsigned int namesz, descsz, type;                                                 \
    char owner[sizeof KORVANE_FILE_VERSION_NOTE_OWNER];                                \
    char desc[(sizeof(KORVANE_APPLET_NOTE_TEXT) + 3u) & ~3u];                          \
  } korvane_applet_note = {sizeof KORVANE_FILE_VERSION_NOTE_OWNER,                     \
                           sizeof(KORVANE_APPLET_NOTE_TEXT), KORVANE_APPLET_NOTE_TYPE, \
                           KORVANE_FILE_VERSION_NOTE_OWNER, KORVANE_APPLET_NOTE_TEXT}

#endif /* KORVANE_PLATFORM_FILE_VERSION_NOTE_H_ */
