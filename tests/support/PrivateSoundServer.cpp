#include "support/PrivateSoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int rate = 44100;

int peakOf(const QByteArray &recording)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < recording.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(recording.constData() + i))));
    return peak;
}
} // namespace

PrivateSoundServer::PrivateSoundServer()
{
    environment_ = QProcessEnvironment::systemEnvironment();
    // Another server's address, in the environment or on the display's root window, would
    // send the clients there.
    for (const QString &name : environment_.keys())
        if (name.startsWith("PULSE_") || name.startsWith("PIPEWIRE_"))
            environment_.remove(name);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        environment_.remove(name);
    const QString runtime = folder_.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const auto &[name, folder] : {std::pair{"HOME", "home"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_STATE_HOME", "state"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_CACHE_HOME", "cache"}}) {
        QDir().mkpath(folder_.filePath(folder));
        environment_.insert(name, folder_.filePath(folder));
    }
    environment_.insert("XDG_RUNTIME_DIR", runtime);
    environment_.insert("PIPEWIRE_RUNTIME_DIR", runtime);
    // The clients start no server of their own.
    const QString clientConf = folder_.filePath("client.conf");
    QFile conf(clientConf);
    if (conf.open(QIODevice::WriteOnly))
        conf.write("autospawn = no\n");
    conf.close();
    environment_.insert("PULSE_CLIENTCONFIG", clientConf);
    environment_.insert("PULSE_SERVER", pulseServer());

    spawn("pipewire");
    // The session manager gives up at once when the server's socket is not there yet.
    if (!waitFor([&] { return run("pw-cli", {"info", "0"}); }, 20000)) {
        failure_ = "pipewire did not answer";
        return;
    }
    spawn("wireplumber");
    spawn("pipewire-pulse");
    if (!waitFor([&] { return run("pactl", {"info"}); }, 20000)) {
        failure_ = "the pulse server did not answer";
        return;
    }
    if (!run("pactl", {"load-module", "module-null-sink", "sink_name=recorded"}) ||
        !run("pactl", {"set-default-sink", "recorded"})) {
        failure_ = "no null sink";
        return;
    }
    if (!probeIsHeard())
        failure_ = "a probe sound was not heard on the null sink";
}

PrivateSoundServer::~PrivateSoundServer()
{
    if (recorder_)
        stopRecording();
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process) {
        (*process)->terminate();
        if (!(*process)->waitForFinished(3000))
            (*process)->kill();
        (*process)->waitForFinished();
    }
}

QString PrivateSoundServer::pulseServer() const
{
    return "unix:" + folder_.filePath("runtime") + "/pulse/native";
}

QProcess *PrivateSoundServer::spawn(const QString &program)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(folder_.filePath(program + ".log"));
    process->start(program, {});
    if (!process->waitForStarted())
        failure_ = program + " did not start";
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

bool PrivateSoundServer::run(const QString &program, const QStringList &arguments,
                             QByteArray *output)
{
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(10000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    if (output)
        *output = process.readAllStandardOutput();
    return ok;
}

bool PrivateSoundServer::waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.hasExpired(milliseconds))
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Sounds a loud burst now and then until the sink's monitor records one: the session
// manager has linked both ends by then.
bool PrivateSoundServer::probeIsHeard()
{
    if (!startRecording())
        return false;
    const QString burst = folder_.filePath("probe.raw");
    QFile file(burst);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray samples(rate / 10 * 2, '\0');
    for (int i = 0; i < rate / 10; ++i)
        qToLittleEndian<qint16>(qint16(12000 * std::sin(i * 2 * M_PI * 440 / rate)),
                                samples.data() + 2 * i);
    file.write(samples);
    file.close();
    const bool found = waitFor(
        [&] {
            run("pacat", {"--raw", "--format=s16le", QStringLiteral("--rate=%1").arg(rate),
                          "--channels=1", burst});
            QFile recorded(recording_);
            return recorded.open(QIODevice::ReadOnly) && peakOf(recorded.readAll()) > 3000;
        },
        30000);
    stopRecording();
    return found;
}

bool PrivateSoundServer::startRecording()
{
    // Into a file: the recording goes on whether or not the test reads it meanwhile.
    recording_ = folder_.filePath(QStringLiteral("recording-%1.raw").arg(++recordings_));
    recorder_ = std::make_unique<QProcess>();
    recorder_->setProcessEnvironment(environment_);
    recorder_->setStandardOutputFile(recording_);
    recorder_->setStandardErrorFile(folder_.filePath("parec.log"), QIODevice::Append);
    recorder_->start("parec",
                     {"-d", "recorded.monitor", "--raw", "--format=s16le",
                      QStringLiteral("--rate=%1").arg(rate), "--channels=1", "--latency-msec=20"});
    if (!recorder_->waitForStarted())
        return false;
    // Until the stream runs, what plays is not recorded: its first bytes say it runs (the
    // monitor of a silent sink still sends silence).
    return waitFor(
               [&] {
                   return QFileInfo(recording_).size() > 0 ||
                          recorder_->state() != QProcess::Running;
               },
               10000) &&
           recorder_->state() == QProcess::Running;
}

QByteArray PrivateSoundServer::stopRecording()
{
    // What played until now is recorded once another 0.3 s has come in after it.
    const qint64 now = QFileInfo(recording_).size();
    waitFor([&] { return QFileInfo(recording_).size() >= now + rate * 2 * 3 / 10; }, 5000);
    recorder_->terminate();
    if (!recorder_->waitForFinished(3000))
        recorder_->kill();
    recorder_->waitForFinished();
    recorder_.reset();
    QFile recorded(recording_);
    return recorded.open(QIODevice::ReadOnly) ? recorded.readAll() : QByteArray();
}

std::vector<double> PrivateSoundServer::onsets(const QByteArray &recording)
{
    constexpr qsizetype window = rate / 100;
    constexpr int loud = 300;
    std::vector<double> found;
    int quietWindows = 5;
    const qsizetype samples = recording.size() / 2;
    for (qsizetype start = 0; start + window <= samples; start += window) {
        int peak = 0;
        for (qsizetype i = start; i < start + window; ++i)
            peak = std::max(
                peak, std::abs(int(qFromLittleEndian<qint16>(recording.constData() + 2 * i))));
        if (peak < loud) {
            ++quietWindows;
        } else {
            if (quietWindows >= 5)
                found.push_back(double(start) / rate);
            quietWindows = 0;
        }
    }
    return found;
}
