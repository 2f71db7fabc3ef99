#include "engine/enginerun.h"

#include "design/bmpfile.h"
#include "design/picturebudget.h"
#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginewindow.h"
#include "engine/hostwindow.h"
#include "engine/picturecache.h"
#include "engine/soundtrack.h"
#include "media/clipplayer.h"
#include "platform/errors.h"
#include "scenecore/inputrule.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWindow>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace tlm::engine {

namespace {

// Holds the signal's number, 0 for none. This is the type a signal handler may write and the main
// program read.
volatile std::sig_atomic_t g_stop = 0;
// The handler writes a byte here to wake the event loop.
int g_stopPipe[2] = {-1, -1};

// Runs at an arbitrary moment, so it does just what a handler may: store a flag and call write().
// The flag is set first, so it is there when the loop wakes.
extern "C" void onStopSignal(int signal)
{
    g_stop = signal;
    // Without a pipe the signal is only recorded in g_stop.
    if (g_stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
    }
}

void warn(const QString& message)
{
    std::fprintf(stderr, "tessaloom-engine: %s\n", qPrintable(message));
}

} // namespace

void installStopSignals()
{
    // A second call keeps the existing pipe. If none can be made, the handlers are still
    // installed.
    if (g_stopPipe[0] < 0 && ::pipe(g_stopPipe) == 0) {
        // Close-on-exec keeps child programs from inheriting the pipe. Non-blocking keeps the
        // handler from hanging on a full pipe; a lost byte does no harm, since those already
        // waiting wake the loop.
        for (int fd : g_stopPipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

bool stopRequested()
{
    return g_stop != 0;
}

void endByStopSignal()
{
    const int signal = g_stop;
    if (signal == 0)
        return;
    // Raising the signal again under its default action lets the parent see a death by signal: a
    // shell reports 128 + 15 = 143 for SIGTERM. Call it only when all cleaning up is done.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

TMediaSource mediaSource(const TContainer& container, const TEntry& entry)
{
    // A container in memory has no path to open, so the entry's bytes are handed over. For one on
    // disk the player gets just path and range, and nothing is loaded here.
    if (container.path().isEmpty())
        return {QString(), 0, -1, container.bytes(entry)};
    return {container.path(), entry.offset, entry.length, {}};
}

TEngineRun::TEngineRun(const TContainer& container, const TEngineDesign& design,
                       const EngineOptions& options, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_design(design)
    , m_options(options)
{
    if (g_stopPipe[0] >= 0) {
        auto* stop = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, this);
        connect(stop, &QSocketNotifier::activated, this, [this] { finishBy("signal"); });
    }
    connect(&m_hostTimer, &QTimer::timeout, this, &TEngineRun::watchHost);
    m_exitTimer.setSingleShot(true);
    connect(&m_exitTimer, &QTimer::timeout, this, [this] { finishBy("time"); });
    connect(&m_shownTimer, &QTimer::timeout, this, [this] {
        for (const auto& w : m_windows)
            if (!w->windowHandle() || !w->windowHandle()->isExposed())
                return;
        m_shownTimer.stop();
        std::printf("running\n");
        std::fflush(stdout);
    });
}

TEngineRun::~TEngineRun()
{
    if (m_sound)
        m_sound->stop();
    // The player goes before the windows: its frameChanged handler holds a plain pointer to one of
    // them.
    m_video.reset();
    m_windows.clear();
}

// m_windows owns the window. The returned pointer stays valid while more are added, because the
// vector moves only the unique_ptrs.
TEngineWindow* TEngineRun::addWindow()
{
    m_windows.push_back(std::make_unique<TEngineWindow>(m_design));
    m_pacer.addWindow(m_windows.back().get());
    return m_windows.back().get();
}

bool TEngineRun::start(QString* error)
{
    switch (m_options.mode) {
    case RunMode::FullScreen: {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (QScreen* screen : screens) {
            TEngineWindow* w = addWindow();
            w->setWindowFlag(Qt::FramelessWindowHint);
            w->setCursor(Qt::BlankCursor);
            w->setMouseTracking(true);
            w->winId();
            w->windowHandle()->setScreen(screen);
            w->setGeometry(screen->geometry());
            w->showFullScreen();
            if (screen == QGuiApplication::primaryScreen() || !m_videoWindow)
                m_videoWindow = w;
        }
        if (m_windows.empty()) {
            *error = QStringLiteral("no screen to show the screensaver on");
            return false;
        }
        // A move counts from where the pointer was when full screen began,
        // so that moves merged into one event still end it.
        m_mousePos = QCursor::pos();
        m_haveMousePos = true;
        qApp->installEventFilter(this);
        break;
    }
    case RunMode::Embedded: {
        QWindow* host = QWindow::fromWinId(WId(m_options.windowId));
        if (!host) {
            *error = QStringLiteral("cannot draw into window %1").arg(m_options.windowId);
            return false;
        }
        const THostState state = queryHostWindow(m_options.windowId);
        if (!state.exists) {
            *error = QStringLiteral("there is no window %1").arg(m_options.windowId);
            return false;
        }
        QSize size = state.size;
        if (!size.isValid() || size.isEmpty())
            size = host->geometry().size();
        if (!size.isValid() || size.isEmpty())
            size = QSize(320, 240);
        TEngineWindow* w = addWindow();
        // Input stays with the host: clicks and keys pass through to it.
        w->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus);
        w->winId();
        w->windowHandle()->setParent(host);
        w->setGeometry(QRect(QPoint(0, 0), size));
        w->show();
        m_videoWindow = w;
        m_hostTimer.start(250);
        break;
    }
    case RunMode::Window: {
        TEngineWindow* w = addWindow();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize avail = screen ? screen->availableGeometry().size() : QSize(1280, 720);
        w->resize(avail * 2 / 3);
        w->show();
        m_videoWindow = w;
        break;
    }
    default:
        *error = QStringLiteral("nothing to show in this mode");
        return false;
    }
    startMedia();
    // A stop signal that came before ends the run as soon as its loop runs.
    if (!stopRequested())
        m_pacer.start();
    if (m_options.exitAfterMs > 0) {
        m_exitTimer.start(int(m_options.exitAfterMs));
        m_shownTimer.start(10);
    }
    return true;
}

void TEngineRun::startMedia()
{
    const TDesignModel& m = m_design.model;
    if (m.VideoScr && m_container.video().present() && m_videoWindow) {
        m_video = std::make_unique<TClipPlayer>();
        try {
            m_video->setFrameSize(m_videoWindow->scene().videoRect().size());
            m_video->open(mediaSource(m_container, m_container.video()));
            TClipPlayer* player = m_video.get();
            TEngineWindow* window = m_videoWindow;
            connect(player, &TClipPlayer::frameChanged, this,
                    [player, window] { window->scene().setVideoFrame(player->currentFrame()); });
            window->scene().setVideoFrame(player->currentFrame());
            player->play();
        } catch (const TError& e) {
            warn(QStringLiteral("the video cannot be played: %1").arg(e.message()));
            m_video.reset();
        }
    }
    if (m.AudioEnabled && !m_container.tracks().empty() && !m_options.mute) {
        std::vector<TSoundtrack::TTrack> tracks;
        for (size_t j = 0; j < m_container.tracks().size(); ++j) {
            const TMediaSource source = mediaSource(m_container, m_container.tracks()[j]);
            tracks.push_back({source.path, m.Audio[j].TimeBetweenTracks, source.offset,
                              source.length, source.bytes,
                              QFileInfo(m.Audio[j].AudioFile).fileName()});
        }
        m_trackStarts.assign(tracks.size(), 0);
        m_sound = std::make_unique<TSoundtrack>(std::move(tracks));
        m_sound->saverName = QFileInfo(m_container.path()).fileName();
        connect(m_sound.get(), &TSoundtrack::trackStarted, this,
                [this](int index) { ++m_trackStarts[size_t(index)]; });
        m_sound->start();
    }
}

void TEngineRun::watchHost()
{
    const THostState state = queryHostWindow(m_options.windowId);
    if (!state.exists) {
        finishBy("window gone");
        return;
    }
    if (state.size.isValid() && !state.size.isEmpty() && !m_windows.empty() &&
        m_windows.front()->size() != state.size)
        m_windows.front()->setGeometry(QRect(QPoint(0, 0), state.size));
}

void TEngineRun::finishBy(const char* reason)
{
    if (!m_finished && m_options.exitAfterMs > 0) {
        for (size_t j = 0; j < m_trackStarts.size(); ++j)
            std::printf("track %zu started %d\n", j, m_trackStarts[j]);
        std::printf("ended by %s\n", reason);
        std::fflush(stdout);
    }
    finish();
}

void TEngineRun::finish()
{
    if (m_finished)
        return;
    m_exitTimer.stop();
    m_shownTimer.stop();
    m_finished = true;
    m_pacer.stop();
    m_hostTimer.stop();
    if (m_sound)
        m_sound->stop();
    if (m_video)
        m_video->stop();
    Q_EMIT finished();
    // exit() rather than quit(): a quit first asks every window to close,
    // and a window whose host is gone may not get the chance. Queued, so
    // that a stop signal that came while starting ends the loop that
    // has yet to run.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool TEngineRun::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        finishBy("key");
        return true;
    case QEvent::MouseButtonPress:
        finishBy("click");
        return true;
    case QEvent::MouseMove: {
        const QPointF pos = static_cast<QMouseEvent*>(event)->globalPosition();
        if (!m_haveMousePos) {
            m_haveMousePos = true;
            m_mousePos = pos;
        } else if (scene::pointerMoveEnds(qRound64(pos.x() - m_mousePos.x()),
                                          qRound64(pos.y() - m_mousePos.y()))) {
            finishBy("mouse move");
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

int runSnapshot(const TContainer& container, const TEngineDesign& design,
                const EngineOptions& options)
{
    TEngineScene scene(design, options.size);
    const qint64 ms = options.snapshotMs;
    if (design.model.VideoScr && container.video().present()) {
        try {
            TClipPlayer player;
            // The clip follows advance() and not real time, so the chosen frame does not depend on
            // how fast the machine is.
            player.setManualClock(true);
            player.setFrameSize(scene.videoRect().size());
            player.open(mediaSource(container, container.video()));
            // The clip loops: the frame due at this point of its round.
            const qint64 length = player.length();
            // At 12500 ms a clip of 5000 ms stands at 2500. A length of zero would make the
            // remainder undefined, so it gives 0.
            const qint64 at = length > 0 ? ms % length : 0;
            player.advance(at);
            scene.setVideoFrame(player.currentFrame());
        } catch (const TError& e) {
            warn(QStringLiteral("the video cannot be played: %1").arg(e.message()));
        }
    }
    // The clock steps frame by frame when asked to, as a window's would;
    // otherwise it goes to the moment at once.
    if (options.snapshotStepMs > 0) {
        // Stops short of `ms`, which the call below then reaches exactly: for 100 ms in steps of
        // 40 the clock goes 0, 40, 80, 100.
        for (qint64 t = 0; t < ms; t += options.snapshotStepMs)
            scene.advanceTo(t);
    }
    scene.advanceTo(ms);
    if (scene.outOfMemory()) {
        warn(QStringLiteral("not enough memory to draw a frame of %1 x %2")
                 .arg(options.size.width())
                 .arg(options.size.height()));
        return 1;
    }
    // The format is named, so the file is a PNG whatever its suffix.
    if (!scene.frame().save(options.snapshotFile, "PNG")) {
        warn(QStringLiteral("cannot write %1").arg(options.snapshotFile));
        return 1;
    }
    return 0;
}

bool configDesign(const TContainer& container, TEngineDesign* design, QString* error)
{
    design->model = container.design();
    design->wizard = container.wizard();
    design->texts = container.texts();
    const TEntry& entry = container.configBitmap();
    if (!entry.present())
        return true;
    const QString what = QStringLiteral("the Config bitmap");
    TStoredPicture picture;
    if (!readPicture(container, entry, what, &picture, error))
        return false;
    // The same rule as for the screen's pictures.
    TPictureBudget budget;
    const QSize held = picture.heldSize();
    if (!budget.take(held.width(), held.height(), TPictureBudget::Held::WholeRun)) {
        *error = budget.refusal(QStringLiteral("the Config bitmap at %1").arg(entry.offset),
                                held.width(), held.height());
        return false;
    }
    return decodePicture(picture, entry, what, &design->configBitmap, error);
}

QStringList configTexts(const TEngineDesign& design)
{
    // Wizard containers show their own five texts, empty ones included; others get a single
    // version line.
    if (design.wizard)
        return design.texts;
    return {QStringLiteral("Tessaloom screensaver %1").arg(QStringLiteral(TESSALOOM_VERSION))};
}

int runConfig(const TEngineDesign& design, const EngineOptions& options)
{
    const QStringList texts = configTexts(design);
    if (options.printConfig) {
        for (const QString& line : texts)
            std::printf("%s\n", line.toLocal8Bit().constData());
        return 0;
    }
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Config"));
    auto* layout = new QVBoxLayout(&dialog);
    if (design.wizard && !design.configBitmap.isNull()) {
        auto* picture = new QLabel(&dialog);
        picture->setPixmap(QPixmap::fromImage(design.configBitmap));
        layout->addWidget(picture);
    }
    for (const QString& line : texts) {
        auto* label = new QLabel(line, &dialog);
        // A QLabel would otherwise guess the format and could render a text such as "<b>" as
        // markup.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // exec() runs its own event loop, so runEngine() starts none for this mode. Closing the dialog
    // by any means gives status 0.
    dialog.exec();
    return 0;
}

} // namespace tlm::engine
