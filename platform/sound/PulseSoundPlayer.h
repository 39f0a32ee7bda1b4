#pragma once

#include "platform/SoundPlayer.h"
#include "platform/sound/WaveFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <list>
#include <map>
#include <optional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace platform {

// Plays the tones shipped in the resources (":/sounds/NAME.wav") on the PulseAudio server
// of the session (PulseAudio's own or PipeWire's), each play on a short stream of its own
// that ends with its tone, so nothing one tone leaves behind can hold up the next. The
// client library's thread does all the talking to the server: play() hands the tone over
// and returns, and the server's answers come back to this object's thread. A server that
// goes away is looked for again at the next tone.
class PulseSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    // How long a tone asked for while the connection is still being made may wait for it:
    // one later than this would sound out of step with its phase, and is dropped.
    static constexpr qint64 toneWaitMs = 400;
    // How long a connection may take before the next tone gives up on it and starts anew.
    static constexpr qint64 connectWaitMs = 5000;

    explicit PulseSoundPlayer(QObject *parent = nullptr);
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer &) = delete;
    PulseSoundPlayer &operator=(const PulseSoundPlayer &) = delete;

    void play(const QString &name, float volume) override;
    bool canPlay() const override;
    void prepare() override;
    void onPlayableChanged(std::function<void()> changed) override;

private:
    // One tone on its way to the server; reached from the client library's thread.
    struct Playback {
        // At the volume asked for.
        QByteArray samples;
        pa_stream *stream = nullptr;
        qsizetype written = 0;
        bool over = false;
    };
    struct Pending {
        const WaveFile *tone = nullptr;
        float volume = 0;
        QElapsedTimer asked;
    };

    // None for a tone that is not shipped.
    const WaveFile *tone(const QString &name);
    // The rest run with the client library's lock held.
    void connectToServer();
    void dropConnection();
    void start(const WaveFile &tone, float volume);
    void reapOverPlaybacks();
    static void contextStateChanged(pa_context *context, void *player);
    static void streamStateChanged(pa_stream *stream, void *playback);
    static void streamWritable(pa_stream *stream, size_t bytes, void *playback);
    static void streamDrained(pa_stream *stream, int success, void *playback);
    // From the client library's thread: whether the server answers, told on this one.
    void report(bool playable, const QString &why);

    std::map<QString, WaveFile> tones_;
    pa_threaded_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
    QElapsedTimer connecting_;
    std::optional<Pending> pending_;
    std::list<Playback> playbacks_;
    // This thread's own: whether the server last answered (unknown until it does).
    std::optional<bool> playable_;
    std::function<void()> changed_;
};

} // namespace platform
