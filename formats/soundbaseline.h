#pragma once

#include <cstring>

// The sound encodings a playlist may hold, and which of them each target
// system decodes without anything installed beyond its baseline: on Linux
// GStreamer's base and good plugins (a MIDI synthesiser as before), on
// Windows what Windows 10 and 11 ship (Media Foundation for MP3 and AAC).
// A build converts a track its target cannot decode into the target's
// conversion encoding. Plain C++, so that both engines' builds include it.
namespace tlm::sound {

enum class Encoding { Unknown, Wav, Midi, Mp3, Vorbis, Opus, Flac, Aac };
enum class System { Linux, Windows };

// How many leading bytes encodingOf() looks at.
inline constexpr long long kSniffBytes = 512;

inline bool decodes(System system, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Wav:
    case Encoding::Midi:
    case Encoding::Mp3:
        return true;
    case Encoding::Vorbis:
    case Encoding::Opus:
    case Encoding::Flac:
        return system == System::Linux;
    case Encoding::Aac:
        return system == System::Windows;
    case Encoding::Unknown:
        break;
    }
    return false;
}

// What a track the system cannot decode becomes: Opus in Ogg on Linux, MP3
// on Windows.
inline Encoding conversionFor(System system)
{
    return system == System::Linux ? Encoding::Opus : Encoding::Mp3;
}

// A track of an unknown encoding is left as it is: the designer refused
// it already, or it plays wherever its decoder is installed.
inline bool needsConversion(System system, Encoding encoding)
{
    return encoding != Encoding::Unknown && !decodes(system, encoding);
}

inline const char* encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Wav:
        return "WAV";
    case Encoding::Midi:
        return "MIDI";
    case Encoding::Mp3:
        return "MP3";
    case Encoding::Vorbis:
        return "Ogg Vorbis";
    case Encoding::Opus:
        return "Opus";
    case Encoding::Flac:
        return "FLAC";
    case Encoding::Aac:
        return "AAC";
    case Encoding::Unknown:
        break;
    }
    return "unknown";
}

namespace detail {
inline bool startsWith(const unsigned char* head, long long size, long long at, const char* text)
{
    const long long n = static_cast<long long>(std::strlen(text));
    return at >= 0 && at + n <= size && std::memcmp(head + at, text, static_cast<size_t>(n)) == 0;
}

inline bool holds(const unsigned char* head, long long size, const char* text, long long n)
{
    for (long long at = 0; at + n <= size; ++at)
        if (std::memcmp(head + at, text, static_cast<size_t>(n)) == 0)
            return true;
    return false;
}
} // namespace detail

// The encoding told from a file's first bytes (up to kSniffBytes of them),
// not from its name: a renamed file is still what it holds.
inline Encoding encodingOf(const unsigned char* head, long long size)
{
    using detail::holds;
    using detail::startsWith;
    if (startsWith(head, size, 0, "RIFF") && startsWith(head, size, 8, "WAVE"))
        return Encoding::Wav;
    if (startsWith(head, size, 0, "MThd") ||
        (startsWith(head, size, 0, "RIFF") && startsWith(head, size, 8, "RMID")))
        return Encoding::Midi;
    if (startsWith(head, size, 0, "fLaC"))
        return Encoding::Flac;
    if (startsWith(head, size, 0, "OggS")) {
        // The first page holds the stream's identification header.
        if (holds(head, size, "OpusHead", 8))
            return Encoding::Opus;
        if (holds(head, size, "\x01vorbis", 7))
            return Encoding::Vorbis;
        if (holds(head, size,
                  "\x7f"
                  "FLAC",
                  5))
            return Encoding::Flac;
        return Encoding::Unknown;
    }
    // MPEG-4 audio (.m4a): a file type box first.
    if (startsWith(head, size, 4, "ftyp"))
        return Encoding::Aac;
    // An ID3v2 tag leads most MP3 files.
    if (startsWith(head, size, 0, "ID3"))
        return Encoding::Mp3;
    if (size >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0) {
        const int layer = (head[1] >> 1) & 3;
        if (layer == 0 && (head[1] & 0xf6) == 0xf0)
            return Encoding::Aac; // an ADTS stream (.aac)
        if (layer == 1)
            return Encoding::Mp3; // MPEG audio layer III
    }
    return Encoding::Unknown;
}

} // namespace tlm::sound
