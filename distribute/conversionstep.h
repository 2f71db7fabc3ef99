#pragma once

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace tlm {

// One file a build stores in another form: the file the design names, the
// form it takes (written to `target` by `convert`) and what the progress
// calls it.
struct TConversionItem {
    QString source;
    QString suffix; // of the converted file: "jpg", "png", ...
    // Writes the converted file; raises TError naming the source and cause.
    std::function<void(const QString& source, const QString& target)> convert;
};

// Raised when the build was cancelled during its conversions.
struct TBuildCancelled {};

// Told how a conversion goes: the step ("Converting song.m4a") and its share
// done, 0 to 100. Returning false cancels the build.
using ConversionProgress = std::function<bool(const QString& step, int percent)>;

// The SHA-256 of a file's content, in hex; raises TError when it cannot be
// read. Conversions are kept under it, so that a file changed is converted
// again and the same content under another name is not.
QByteArray fileContentHash(const QString& path);

// One long conversion of `source` into the file `entry`: announced through
// `progress` as "Converting NAME" at 0 percent and as `convert` goes (it
// writes `part`, calling its callback with the share done, and raises TError
// when it fails or the callback said stop). Only a whole result takes the
// entry's name. Raises TBuildCancelled when the progress cancels, TError
// when the conversion fails; neither leaves `part` or `entry` behind.
void convertIntoEntry(const QString& source, const QString& part, const QString& entry,
                      const ConversionProgress& progress,
                      const std::function<void(const std::function<bool(int)>& goOn)>& convert);

// The conversions a build makes before it lays out its container, run one
// after another into the scratch folder. Each is announced ("Converting
// beach.heic") before it starts; between them the build may be cancelled,
// which removes what was converted and raises TBuildCancelled. The result
// maps each source to its converted file, removed when the step ends.
class TConversionStep {
public:
    TConversionStep() = default;
    ~TConversionStep();
    TConversionStep(const TConversionStep&) = delete;
    TConversionStep& operator=(const TConversionStep&) = delete;

    std::function<void(const QString& message)> onProgress;
    // Asked before each conversion and once after the last.
    std::function<bool()> cancelled;

    void add(TConversionItem item);
    int count() const { return int(m_items.size()); }
    void run(const QString& folder);

    // The converted file standing in for `source`; `source` itself when it
    // is stored as it is.
    QString storedFile(const QString& source) const;

private:
    void removeConverted();

    std::vector<TConversionItem> m_items;
    std::map<QString, QString> m_converted;
};

} // namespace tlm
