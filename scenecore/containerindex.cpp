#include "scenecore/containerindex.h"

#include "formats/containerkeys.h"
#include "formats/containerlayout.h"
#include "formats/designkeys.h"
#include "formats/picturebaseline.h"

#include <algorithm>
#include <cstdint>

namespace tlm::scene {

namespace {

using container::kDesignRoom;
using container::kIndexRoom;
using namespace designlist;
// Smallest picture entry: the 14-byte file header and the 12-byte core header.
constexpr long long kMinPictureSize = 14 + 12;

std::string number(long long v)
{
    return std::to_string(v);
}

// Index and design text: bytes up to the first zero within the room.
std::string textBlock(const std::string& bytes, long long offset, long long room)
{
    // substr throws when its start lies past the end of the string, so a start outside the bytes
    // gives an empty block instead.
    if (offset >= static_cast<long long>(bytes.size()))
        return {};
    // substr cuts the count down to what is left, so a block shorter than its room is taken as it
    // is.
    std::string block = bytes.substr(size_t(offset), size_t(room));
    const size_t zero = block.find('\0');
    return zero == std::string::npos ? block : block.substr(0, zero);
}

// Bytes of 0x80 and above pass, so text in an 8-bit code page is accepted. The unsigned cast is
// needed for that: where char is signed these bytes would be negative and fall below 0x20. An
// empty block passes too; run() catches an empty design by its missing first line.
bool isText(const std::string& block)
{
    for (const char c : block) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\r' && u != '\n' && u != '\t')
            return false;
    }
    return true;
}

// Folds ASCII letters only, whatever the locale. A text shorter than the prefix does not match.
bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

class TReader {
public:
    // Both pointers are dereferenced here, so neither may be null.
    TReader(const TByteSource& file, TSceneDesign* design, std::string* error)
        : m_file(file)
        , m_d(*design)
        , m_error(*error)
    {
    }
    bool run();

private:
    bool fail(const std::string& cause)
    {
        m_error = cause;
        return false;
    }
    bool damaged(const std::string& cause)
    {
        return fail("damaged screensaver container: " + cause);
    }
    // A design line's value; `place` (a picture's or track's) follows stems.
    std::string readText(const char* key, const std::string& place = {}) const
    {
        return m_design.value((key + place).c_str());
    }
    bool readBool(const char* key, const std::string& place = {}) const
    {
        return readText(key, place) == "true";
    }
    bool readInt(const char* key, int* value, const std::string& place = {});
    bool readIndexNumber(const std::string& key, long long* value);
    bool readPicture(const std::string& key, const std::string& what, TEntryPos* entry);
    bool readStream(const std::string& countKey, const std::string& pointerKey,
                    const std::string& what, TEntryPos* entry);
    void measureRunningPictures();

    const TByteSource& m_file;
    TSceneDesign& m_d;
    std::string& m_error;
    TKeyList m_index;
    TKeyList m_design;
    // Picture entries that state no length of their own (JPEG, PNG, ...).
    std::vector<TEntryPos*> m_running;
};

bool TReader::readInt(const char* key, int* value, const std::string& place)
{
    const std::string text = readText(key, place);
    if (parseInteger(text, value))
        return true;
    return damaged("the design block holds a bad value: '" + text +
                   "' is not a valid integer value");
}

// Stricter than readInt: signs and hexadecimal forms are refused, and a missing line gets a
// message of its own.
bool TReader::readIndexNumber(const std::string& key, long long* value)
{
    if (!m_index.has(key.c_str()))
        return damaged("the pointer index has no " + key + " line");
    const std::string text = m_index.value(key.c_str());
    // Plain decimal digits; 18 of them cannot overflow a 64-bit sum below.
    bool digits = !text.empty() && text.size() <= 18;
    for (const char c : text)
        digits = digits && c >= '0' && c <= '9';
    // Past this test std::stoll cannot throw, since the text is neither empty, nor without digits,
    // nor out of range.
    if (!digits)
        return damaged(key + "=" + text + " is not a byte position");
    *value = std::stoll(text);
    return true;
}

bool TReader::readPicture(const std::string& key, const std::string& what, TEntryPos* entry)
{
    long long offset = 0;
    if (!readIndexNumber(key, &offset))
        return false;
    std::string head;
    const long long size = m_file.size();
    if (offset < container::kPayloadOffset || !m_file.read(offset, kMinPictureSize, &head))
        return damaged(size <= container::kPayloadOffset
                           ? what + " at " + number(offset) +
                                 " lies outside the payload (the file ends at " + number(size) +
                                 ", before the payload at " + number(container::kPayloadOffset) +
                                 ")"
                           : what + " at " + number(offset) + " lies outside the payload (" +
                                 number(container::kPayloadOffset) + " to " + number(size) + ")");
    using pictures::PictureKind;
    const PictureKind kind = pictures::sniffPictureKind(
        reinterpret_cast<const unsigned char*>(head.data()), head.size());
    // Of the kinds a container may hold for either system.
    if (kind != PictureKind::Bmp && pictures::inBaseline(pictures::PictureTarget::Windows, kind)) {
        // Stored as its own file's bytes, up to the next entry.
        entry->offset = offset;
        entry->length = size - offset;
        m_running.push_back(entry);
        return true;
    }
    if (kind != PictureKind::Bmp)
        return damaged(what + " at " + number(offset) + " is not a BMP picture");
    const auto byte = [&head](int i) {
        return uint32_t(static_cast<unsigned char>(head[size_t(i)]));
    };
    const long long length = byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
    if (length < kMinPictureSize || length > size - offset)
        return damaged(what + " at " + number(offset) + " claims " + number(length) +
                       " bytes, but the file ends at " + number(size));
    entry->offset = offset;
    entry->length = length;
    return true;
}

// Takes the length from the index, not from the stream, and does not look at the content. A length
// of 0 is accepted, even at the very end of the file.
bool TReader::readStream(const std::string& countKey, const std::string& pointerKey,
                         const std::string& what, TEntryPos* entry)
{
    long long length = 0;
    long long offset = 0;
    if (!readIndexNumber(countKey, &length) || !readIndexNumber(pointerKey, &offset))
        return false;
    const long long size = m_file.size();
    // The offset is compared with the size first, so size - offset is not negative when the length
    // is held against it. In a file of 700000 bytes, a stream at 690000 may have 10000 bytes but
    // not 10001.
    if (offset < container::kPayloadOffset || offset > size || length > size - offset)
        return damaged(what + " of " + number(length) + " bytes at " + number(offset) +
                       " does not fit in the file (" + number(size) + " bytes)");
    entry->offset = offset;
    entry->length = length;
    return true;
}

bool TReader::run()
{
    const long long size = m_file.size();
    if (size <= container::kDesignOffset)
        return fail("not a screensaver container (" + number(size) +
                    " bytes, too short to hold a design at " + number(container::kDesignOffset) +
                    ")");
    std::string head;
    const long long headLength =
        std::min(size, container::kPayloadOffset) - container::kIndexOffset;
    if (!m_file.read(container::kIndexOffset, headLength, &head))
        return fail("cannot read the design at " + number(container::kDesignOffset));
    const std::string index = textBlock(head, 0, kIndexRoom);
    const std::string design =
        textBlock(head, container::kDesignOffset - container::kIndexOffset, kDesignRoom);
    if (!isText(index) || !isText(design))
        return fail("not a screensaver container (no text at " + number(container::kIndexOffset) +
                    " and " + number(container::kDesignOffset) + ")");
    m_index = TKeyList::fromBytes(index.data(), index.size());
    m_design = TKeyList::fromBytes(design.data(), design.size());
    // Every design list starts with this line; a file without it is no
    // container, one that has it but lacks a later line is a damaged one.
    if (m_design.lines().empty() ||
        !startsWithIgnoringCase(m_design.lines().front(), (std::string(kNoneScr) + "=").c_str()))
        return fail("not a screensaver container (no design at " +
                    number(container::kDesignOffset) + ")");
    for (const char* key : kRequiredFlags) {
        if (!m_design.has(key))
            return damaged(std::string("the design block has no ") + key + " line");
    }

    TSceneDesign& d = m_d;
    int unused = 0;
    // Read (and checked) in the order of the design list, as the Linux
    // engine reads them, so that the first bad value is the one named.
    if (!readInt(kVideoPosX, &unused) || !readInt(kVideoPosY, &unused) ||
        !readInt(kHSize, &d.hSize) || !readInt(kVSize, &d.vSize) || !readInt(kPos, &d.pos))
        return false;
    d.videoScr = readBool(kVideoScr);
    if (!readInt(kImageWidth, &d.imageWidth) || !readInt(kImageHeight, &d.imageHeight))
        return false;
    d.imageScr = readBool(kImageScr);
    d.bgEnabled = readBool(kBgEnabled);
    int bgCount = 0;
    if (!readInt(kBgImgCount, &bgCount))
        return false;
    bgCount = clampCount(bgCount, TSceneDesign::kBgLimit);
    d.backgrounds.clear();
    if (d.bgEnabled) {
        for (int i = 0; i < bgCount; ++i) {
            const std::string n = std::to_string(i);
            TSceneBackground b;
            if (!readInt(kBgImgSpeedStem, &b.speedMs, n) ||
                !readInt(kBgImgTrnTimeStem, &b.holdMs, n) ||
                !readInt(kBgTranstypeStem, &b.transType, n) || !readInt(kBgPosXStem, &b.posX, n) ||
                !readInt(kBgPosYStem, &b.posY, n))
                return false;
            b.tiled = readBool(kBgTiledStem, n);
            b.moved = readBool(kBgMovedStem, n);
            b.hv = readBool(kBgHVStem, n);
            b.scale = pictureScaleFromText(readText(kBgScaleStem, n).c_str());
            d.backgrounds.push_back(b);
        }
    }
    if (!readInt(kEffect, &d.effect) || !readInt(kSpeedFg, &d.speedFg) ||
        !readInt(kHStepFg, &d.hStepFg) || !readInt(kVStepFg, &d.vStepFg) ||
        !readInt(kDiaMeterX, &d.diaMeterX) || !readInt(kDiaMeterY, &d.diaMeterY) ||
        !readInt(kCircleCenterNo, &d.circleCenterNo))
        return false;
    d.circleCenterEnabled = readBool(kCircleCenterEnabled);
    d.audioEnabled = readBool(kAudioEnabled);
    int audioNo = 0;
    if (!readInt(kAudioNo, &audioNo))
        return false;
    audioNo = clampCount(audioNo, TSceneDesign::kAudioLimit);
    d.audioFiles.clear();
    d.timeBetweenTracks.clear();
    if (d.audioEnabled) {
        for (int j = 0; j < audioNo; ++j) {
            const std::string n = std::to_string(j);
            int between = 0;
            if (!readInt(kTimeBetweenTracksStem, &between, n))
                return false;
            d.audioFiles.push_back(readText(kAudioFileStem, n));
            d.timeBetweenTracks.push_back(between);
        }
    }
    d.maskLoaded = readBool(kMaskLoaded);

    d.wizard = m_design.value(container::kPersonalisedKey) == "true";
    for (int k = 0; k < 5; ++k)
        d.texts[k] = m_design.value(container::numberedKey(container::kTextStem, k + 1).c_str());

    if (d.wizard && !readPicture(container::kConfigBitmapKey, "the Config bitmap", &d.configBitmap))
        return false;
    if (d.imageScr) {
        if (!readPicture(container::kLogoKey, "the logo", &d.logo))
            return false;
        if (d.maskLoaded && !readPicture(container::kMaskKey, "the mask", &d.mask))
            return false;
    }
    // Sized first: a picture that runs to the next entry is measured in place.
    d.backgroundEntries.assign(d.backgrounds.size(), TEntryPos());
    for (size_t i = 0; i < d.backgrounds.size(); ++i) {
        if (!readPicture(container::numberedKey(container::kBackgroundStem, i),
                         "background picture " + std::to_string(i), &d.backgroundEntries[i]))
            return false;
    }
    if (d.videoScr &&
        !readStream(container::kVideoLengthKey, container::kVideoKey, "the video", &d.video))
        return false;
    d.trackEntries.clear();
    for (size_t j = 0; j < d.audioFiles.size(); ++j) {
        TEntryPos e;
        const std::string n = std::to_string(j);
        if (!readStream(container::kTrackLengthStem + n, container::kTrackStem + n,
                        "sound file " + n, &e))
            return false;
        d.trackEntries.push_back(e);
    }
    measureRunningPictures();
    return true;
}

void TReader::measureRunningPictures()
{
    // Entries lie back to back: a picture without a length of its own ends
    // where the nearest entry after it begins, or with the file.
    std::vector<long long> starts;
    for (const TEntryPos* e : {&m_d.configBitmap, &m_d.logo, &m_d.mask, &m_d.video}) {
        if (e->present())
            starts.push_back(e->offset);
    }
    for (const std::vector<TEntryPos>* list : {&m_d.backgroundEntries, &m_d.trackEntries}) {
        for (const TEntryPos& e : *list)
            starts.push_back(e.offset);
    }
    for (TEntryPos* e : m_running) {
        for (const long long start : starts) {
            if (start > e->offset && start - e->offset < e->length)
                e->length = start - e->offset;
        }
    }
}

} // namespace

// On false the design may be partly filled with whatever was read before the failure, so use it
// only on true. On success the error string is not touched, not even cleared.
bool readContainer(const TByteSource& file, TSceneDesign* design, std::string* error)
{
    *design = TSceneDesign();
    return TReader(file, design, error).run();
}

} // namespace tlm::scene
