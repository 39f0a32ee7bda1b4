#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

// A PipeWire sound server of the test's own (pipewire, wireplumber and its PulseAudio
// server) whose only output is a null sink, recorded while asked. Everything it reads or
// leaves is in a folder of its own: runtime folder, home, configuration, state and cache,
// with none of the caller's pointers to a sound server (PULSE_*, PIPEWIRE_*, nor the
// display, whose root window may name one). It is ready only once a probe sound played
// through it has been heard on the sink; it ends its processes when it goes.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Whether the server came up and plays to its null sink; why not in `failure()`.
    bool isReady() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }
    // The PulseAudio server's address, for PULSE_SERVER.
    QString pulseServer() const;
    // The environment of a client of this server alone (add DISPLAY as needed).
    QProcessEnvironment clientEnvironment() const { return environment_; }

    // Records the null sink's output (16-bit mono at 44.1 kHz) until stopRecording().
    bool startRecording();
    QByteArray stopRecording();

    // The starts of the sounds in a recording: where it turns loud after 50 ms or more of
    // near silence.
    static std::vector<double> onsets(const QByteArray &recording);

private:
    bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);
    QProcess *spawn(const QString &program);
    bool waitFor(const std::function<bool()> &condition, int milliseconds);
    bool probeIsHeard();

    QTemporaryDir folder_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::unique_ptr<QProcess> recorder_;
    QString recording_;
    int recordings_ = 0;
    QString failure_;
};
