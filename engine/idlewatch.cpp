#include "engine/idlewatch.h"

#include "engine/gnomeidle.h"
#include "engine/idlelock.h"
#include "engine/waylandidle.h"
#include "engine/x11idle.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace tlm::engine {

namespace {

void say(const QString& message)
{
    std::fprintf(stderr, "tessaloom-engine: %s\n", qPrintable(message));
}

// Starts the screensaver on idle() unless one runs; ends it on active(),
// input the screensaver itself has not seen.
class TIdleWatch : public QObject {
public:
    TIdleWatch(TIdleSource* source, const IdleWatchOptions& options)
        : m_source(source)
        , m_options(options)
    {
        m_saver.setProcessChannelMode(QProcess::ForwardedChannels);
        connect(source, &TIdleSource::idle, this, &TIdleWatch::showSaver);
        connect(source, &TIdleSource::active, this, [this] {
            if (m_saver.state() != QProcess::NotRunning)
                m_saver.terminate();
        });
        connect(source, &TIdleSource::lost, this, [](const QString& why) {
            say(QStringLiteral("stopped watching for idle: %1").arg(why));
            QCoreApplication::exit(1);
        });
        connect(&m_saver, &QProcess::finished, m_source, &TIdleSource::rearm);
        connect(&m_saver, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            say(QStringLiteral("cannot start %1: %2")
                    .arg(m_options.program, m_saver.errorString()));
            m_source->rearm();
        });
    }

private:
    void showSaver()
    {
        if (m_saver.state() != QProcess::NotRunning)
            return;
        m_saver.start(m_options.program, m_options.arguments);
    }

    TIdleSource* m_source;
    IdleWatchOptions m_options;
    QProcess m_saver;
};

} // namespace

qint64 idleMsFor(int minutes)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TESSALOOM_IDLE_SECONDS", &ok);
    if (ok && seconds > 0)
        return qint64(seconds) * 1000;
    return qint64(minutes) * 60 * 1000;
}

int runIdleWatch(int argc, char** argv, const IdleWatchOptions& options)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaloom-engine"));
    TIdleLock lock;
    QString error;
    if (!lock.acquire(&error)) {
        say(QStringLiteral("cannot watch for idle: %1").arg(error));
        return 1;
    }
    if (xscreensaverRunning())
        return 0;
    QStringList reasons{QStringLiteral("XScreenSaver is not running")};
    std::unique_ptr<TIdleSource> source;
    for (auto make : {+[]() -> TIdleSource* { return new TGnomeIdle; },
                      +[]() -> TIdleSource* { return new TWaylandIdle; },
                      +[]() -> TIdleSource* { return new TX11Idle; }}) {
        std::unique_ptr<TIdleSource> candidate(make());
        QString why;
        if (candidate->start(options.idleMs, &why)) {
            source = std::move(candidate);
            break;
        }
        reasons << why;
    }
    if (!source) {
        say(QStringLiteral("cannot watch for idle: %1").arg(reasons.join(QStringLiteral("; "))));
        return 1;
    }
    TIdleWatch watch(source.get(), options);
    return app.exec();
}

} // namespace tlm::engine
