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
