#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace tlm {

// What a command line asks for, parsed without touching a window.
enum class CliCommand { Designer, Help, Version, List, Build };
enum class BuildKind { Scr, Zip, Setup };

struct CliRequest {
    CliCommand command = CliCommand::Designer;
    QString design;
    BuildKind kind = BuildKind::Scr;
    QString output;
    bool plain = false;
    QString name;
    bool hasConfigBitmap = false;
    QString configBitmap;
    // "Text under Bitmap" and "Text Row 1" .. "Text Row 4"; unset ones stay empty.
    std::array<QString, 5> texts;
    // "--for": "linux" or "windows"; empty builds for this system.
    QString targetSystem;
    // "--max-picture": "WxH" or "original"; empty keeps the default limit.
    QString maxPicture;
    // Not empty for a usage error: what was wrong, in one line.
    QString error;
};

// True when the first argument selects a run without window ("list",
// "build", "--help", "--version"); anything else starts the designer.
bool isCliCommand(const QString& firstArgument);

// Parses the arguments after the program name. A request with an error is a
// usage error; the designer's own arguments are not handled here.
CliRequest parseCommandLine(const QStringList& arguments);

// The help text, ending with a line end.
QString usageText();
// Its synopsis lines only, for usage errors.
QString shortUsageText();

} // namespace tlm
