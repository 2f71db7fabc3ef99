#pragma once

#include <QString>
#include <QStringList>

namespace tlm {

// The system a screensaver, zip or setup package is built for. The design
// block and index are the same bytes for both; only the engine template,
// setup program and unzip library differ.
enum class TargetSystem { Linux, Windows };

// The system this program runs on: the default choice.
TargetSystem hostTargetSystem();

// "linux" / "windows", as the command line takes them.
QString targetSystemKey(TargetSystem target);
bool parseTargetSystem(const QString& text, TargetSystem* target);
// "Linux" / "Windows", as the Distribute page shows them.
QString targetSystemCaption(TargetSystem target);

// The bundled files a build for `target` takes: the engine template (the
// Linux one from the system directory, where the designer puts it at
// start-up; the Windows one from the installation folder), the setup
// program and the unzip library.
QString engineTemplatePath(TargetSystem target);
QString setupProgramPath(TargetSystem target);
QString unzipLibraryPath(TargetSystem target);

// The choice remembered between runs; the host system until one was made.
TargetSystem rememberedTargetSystem();
void rememberTargetSystem(TargetSystem target);

} // namespace tlm
