#include "support/PrivateSoundServer.h"

#include <QDir>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <cstdlib>

namespace {
constexpr int rate = 44100;
} // namespace

PrivateSoundServer::PrivateSoundServer()
{
    environment_ = QProcessEnvironment::systemEnvironment();
    const QString runtime = folder_.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_.insert("XDG_RUNTIME_DIR", runtime);
    environment_.insert("PIPEWIRE_RUNTIME_DIR", runtime);
    environment_.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
    environment_.insert("XDG_STATE_HOME", folder_.filePath("state"));
    environment_.remove("PULSE_SERVER");
    spawn("pipewire");
    QThread::msleep(300);
    spawn("wireplumber");
    spawn("pipewire-pulse");
    bool up = false;
    for (int tries = 0; tries < 100 && !up; ++tries) {
        up = pactl({"info"});
        if (!up)
            QThread::msleep(100);
    }
    if (!up) {
        failure_ = "the pulse server did not answer";
        return;
    }
    if (!pactl({"load-module", "module-null-sink", "sink_name=recorded"}) ||
        !pactl({"set-default-sink", "recorded"}))
        failure_ = "no null sink";
    // The session manager takes the new default a moment later.
    QThread::msleep(500);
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
    return "unix:" + environment_.value("XDG_RUNTIME_DIR") + "/pulse/native";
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

bool PrivateSoundServer::pactl(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start("pactl", arguments);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool PrivateSoundServer::startRecording()
{
    recorder_ = std::make_unique<QProcess>();
    recorder_->setProcessEnvironment(environment_);
    recorder_->start("parec",
                     {"-d", "recorded.monitor", "--raw", "--format=s16le",
                      QStringLiteral("--rate=%1").arg(rate), "--channels=1", "--latency-msec=20"});
    if (!recorder_->waitForStarted())
        return false;
    // Until the stream runs, what plays is not recorded.
    QThread::msleep(300);
    return true;
}

QByteArray PrivateSoundServer::stopRecording()
{
    // What is still in the recorder's buffers comes out before it goes.
    QThread::msleep(300);
    recorder_->terminate();
    recorder_->waitForFinished(3000);
    QByteArray recording = recorder_->readAllStandardOutput();
    recorder_.reset();
    return recording;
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
