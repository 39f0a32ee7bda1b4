#include "platform/sound/PulseSoundPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

Q_LOGGING_CATEGORY(soundLog, "nuvel.sound", QtWarningMsg)

namespace platform {

namespace {

// Holds the client library's lock for a scope: its thread runs the callbacks with it held.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : loop_(loop)
    {
        pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *loop_;
};

// The volume as a linear factor of the samples, as it always was: the server's own
// volume for a new stream is the session manager's to choose (PipeWire's restores the
// last one), so a stream volume would not hold.
QByteArray scaled(const QByteArray &samples, float volume)
{
    QByteArray out(samples.size(), Qt::Uninitialized);
    const double factor = std::clamp(double(volume), 0.0, 1.0);
    for (qsizetype at = 0; at + 1 < samples.size(); at += 2)
        qToLittleEndian<qint16>(
            qint16(std::lround(qFromLittleEndian<qint16>(samples.constData() + at) * factor)),
            out.data() + at);
    return out;
}

struct ProplistDeleter {
    void operator()(pa_proplist *list) const { pa_proplist_free(list); }
};
using Proplist = std::unique_ptr<pa_proplist, ProplistDeleter>;

// The stream format of a tone: 16-bit samples, as the shipped files hold.
pa_sample_spec formatOf(const WaveFile &wave)
{
    return {PA_SAMPLE_S16LE, uint32_t(wave.rate), uint8_t(std::min(wave.channels, 255))};
}

} // namespace

PulseSoundPlayer::PulseSoundPlayer(QObject *parent)
    : QObject(parent)
    , loop_(pa_threaded_mainloop_new())
{
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
    if (!loop_)
        playable_ = false;
}

PulseSoundPlayer::~PulseSoundPlayer()
{
    if (!loop_)
        return;
    {
        const LoopLock lock(loop_);
        dropConnection();
    }
    // Joins the library's thread: no callback runs after this.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

const WaveFile *PulseSoundPlayer::tone(const QString &name)
{
    if (const auto found = tones_.find(name); found != tones_.end())
        return &found->second;
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    std::optional<WaveFile> wave = readWaveFile(file.readAll());
    if (!wave || wave->channels > int(PA_CHANNELS_MAX))
        return nullptr;
    if (const pa_sample_spec format = formatOf(*wave); !pa_sample_spec_valid(&format))
        return nullptr;
    return &tones_.emplace(name, std::move(*wave)).first->second;
}

void PulseSoundPlayer::play(const QString &name, float volume)
{
    const WaveFile *found = tone(name);
    if (!found || !loop_)
        return;
    const LoopLock lock(loop_);
    reapOverPlaybacks();
    const pa_context_state_t state =
        context_ ? pa_context_get_state(context_) : PA_CONTEXT_TERMINATED;
    if (state == PA_CONTEXT_READY) {
        start(*found, volume);
        return;
    }
    // Until the server answers, the latest tone waits (briefly) for it.
    pending_ = Pending{found, volume, {}};
    pending_->asked.start();
    if (!PA_CONTEXT_IS_GOOD(state) || connecting_.hasExpired(connectWaitMs))
        connectToServer();
}

bool PulseSoundPlayer::canPlay() const
{
    return playable_.value_or(true);
}

void PulseSoundPlayer::prepare()
{
    if (!loop_)
        return;
    const LoopLock lock(loop_);
    if (!context_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        connectToServer();
}

void PulseSoundPlayer::onPlayableChanged(std::function<void()> changed)
{
    changed_ = std::move(changed);
}

void PulseSoundPlayer::connectToServer()
{
    dropConnection();
    const Proplist properties(pa_proplist_new());
    const QByteArray application = QCoreApplication::applicationName().toUtf8();
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_NAME, application.constData());
    pa_proplist_sets(properties.get(), PA_PROP_APPLICATION_ICON_NAME, application.constData());
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_),
                                            application.constData(), properties.get());
    if (!context_) {
        report(false, QStringLiteral("no client context"));
        return;
    }
    connecting_.start();
    pa_context_set_state_callback(context_, &PulseSoundPlayer::contextStateChanged, this);
    // No server of its own is started: where none runs, a tone is silence. A failure
    // reaches the state callback too.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        qCDebug(soundLog) << "connecting failed:" << pa_strerror(pa_context_errno(context_));
}

void PulseSoundPlayer::dropConnection()
{
    for (Playback &playback : playbacks_) {
        pa_stream_set_state_callback(playback.stream, nullptr, nullptr);
        pa_stream_set_write_callback(playback.stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(playback.stream)))
            pa_stream_disconnect(playback.stream);
        pa_stream_unref(playback.stream);
    }
    playbacks_.clear();
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void PulseSoundPlayer::start(const WaveFile &tone, float volume)
{
    const pa_sample_spec format = formatOf(tone);
    const Proplist properties(pa_proplist_new());
    // An event sound: the server may give it the desktop's volume for those.
    pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, "event");
    pa_stream *stream =
        pa_stream_new_with_proplist(context_, "tone", &format, nullptr, properties.get());
    if (!stream) {
        qCDebug(soundLog) << "no stream:" << pa_strerror(pa_context_errno(context_));
        return;
    }
    Playback &playback = playbacks_.emplace_back(Playback{scaled(tone.samples, volume), stream});
    pa_stream_set_state_callback(stream, &PulseSoundPlayer::streamStateChanged, &playback);
    pa_stream_set_write_callback(stream, &PulseSoundPlayer::streamWritable, &playback);
    // The stream at the server's usual volume: the tone's own is in its samples.
    if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0)
        playback.over = true;
}

void PulseSoundPlayer::reapOverPlaybacks()
{
    for (auto playback = playbacks_.begin(); playback != playbacks_.end();) {
        if (!playback->over) {
            ++playback;
            continue;
        }
        pa_stream_set_state_callback(playback->stream, nullptr, nullptr);
        pa_stream_set_write_callback(playback->stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(playback->stream)))
            pa_stream_disconnect(playback->stream);
        pa_stream_unref(playback->stream);
        playback = playbacks_.erase(playback);
    }
}

void PulseSoundPlayer::contextStateChanged(pa_context *context, void *data)
{
    auto &player = *static_cast<PulseSoundPlayer *>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        player.report(true, {});
        if (player.pending_ && !player.pending_->asked.hasExpired(toneWaitMs))
            player.start(*player.pending_->tone, player.pending_->volume);
        player.pending_.reset();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        player.pending_.reset();
        player.report(false, QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        break;
    default:
        break;
    }
}

void PulseSoundPlayer::streamStateChanged(pa_stream *stream, void *data)
{
    auto &playback = *static_cast<Playback *>(data);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        playback.over = true;
}

void PulseSoundPlayer::streamWritable(pa_stream *stream, size_t bytes, void *data)
{
    auto &playback = *static_cast<Playback *>(data);
    const QByteArray &samples = playback.samples;
    const qsizetype left = samples.size() - playback.written;
    if (left <= 0)
        return;
    const qsizetype now = std::min(left, qsizetype(bytes));
    // The library copies the samples: the tone stays as it is for the next play.
    if (pa_stream_write(stream, samples.constData() + playback.written, size_t(now), nullptr, 0,
                        PA_SEEK_RELATIVE) < 0) {
        playback.over = true;
        return;
    }
    playback.written += now;
    if (playback.written == samples.size()) {
        // The stream ends once its last sample has sounded.
        if (pa_operation *drain = pa_stream_drain(stream, &PulseSoundPlayer::streamDrained, data))
            pa_operation_unref(drain);
        else
            playback.over = true;
    }
}

void PulseSoundPlayer::streamDrained(pa_stream *stream, int success, void *data)
{
    (void)success;
    // The server lets the stream go now; its memory here goes at the next tone.
    static_cast<Playback *>(data)->over = true;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
}

void PulseSoundPlayer::report(bool playable, const QString &why)
{
    QMetaObject::invokeMethod(
        this,
        [this, playable, why] {
            if (playable_ == playable)
                return;
            if (!playable)
                qCWarning(soundLog).noquote() << "no sound: no sound server answers:" << why;
            playable_ = playable;
            if (changed_)
                changed_();
        },
        Qt::QueuedConnection);
}

} // namespace platform
