#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A PipeWire sound server of the test's own (pipewire, wireplumber and its pulse server in
// a private runtime folder) whose default output is a null sink, recorded while asked.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Whether the server came up with its null sink; why not in `failure()`.
    bool isReady() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }
    // The pulse server's address, for PULSE_SERVER.
    QString pulseServer() const;

    // Records the null sink's output (16-bit mono at 44.1 kHz) until stopRecording().
    bool startRecording();
    QByteArray stopRecording();

    // The starts of the sounds in a recording: where it turns loud after 50 ms or more of
    // near silence.
    static std::vector<double> onsets(const QByteArray &recording);

private:
    bool pactl(const QStringList &arguments);
    QProcess *spawn(const QString &program);

    QTemporaryDir folder_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::unique_ptr<QProcess> recorder_;
    QString failure_;
};
