#include "platform/https/ProcessHttpsClient.h"

#include "platform/https/HttpsAnswer.h"
#include "platform/https/HttpsHelper.h"
#include "platform/qt/ChildEnvironment.h"
#include "platform/qt/PrivateFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <sys/resource.h>

namespace platform {

namespace {

// What the helper writes around the body: a tag, the status and the body's length.
constexpr qint64 framingBytes = 64;
// Killed helpers are gone within moments; this only bounds a wait that should not happen.
constexpr int reapMs = 2000;
constexpr int helperNiceness = 10;

// One request in flight: the helper process and the answer still owed.
class HelperRun final : public QObject {
public:
    HelperRun(HttpsClient::Done done, qint64 maxBodyBytes, QObject *parent)
        : QObject(parent)
        , answer_(new HttpsAnswer(std::move(done), this))
        , maxBodyBytes_(maxBodyBytes)
        , process_(new QProcess(this))
    {
    }

    // Ended before its answer (the application quits, the client goes): the helper is
    // stopped, and the answer owed is "no answer".
    ~HelperRun() override
    {
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(reapMs);
        }
        answer_->give({});
    }

    void start(const ProcessHttpsClient::Helper &helper, const QByteArray &order,
               std::chrono::milliseconds deadline)
    {
        // What the helper says on its error output is the user's to read, as it would
        // be from a request made here.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->setProcessEnvironment(childEnvironment());
        // A background errand: it gives way to Nuvel and the display server when the
        // cores are busy (at launch above all), yet is not starved.
        process_->setChildProcessModifier([] { setpriority(PRIO_PROCESS, 0, helperNiceness); });
        connect(process_, &QProcess::readyReadStandardOutput, this, [this] { read(); });
        connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // A crash is also reported as finished; a helper that never started is not.
            if (error == QProcess::FailedToStart)
                finish({});
        });
        connect(process_, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    read();
                    std::optional<HttpsResponse> response;
                    if (status == QProcess::NormalExit && exitCode == 0)
                        response = httpsHelper::decodeResponse(output_);
                    if (response && response->body.size() > maxBodyBytes_)
                        response.reset();
                    finish(response.value_or(HttpsResponse{}));
                });
        QTimer::singleShot(deadline, this, [this] { finish({}); });
        process_->start(helper.program, helper.arguments);
        process_->write(order);
        process_->closeWriteChannel();
    }

    // No helper: "no answer" on a later turn of the loop.
    void refuse()
    {
        QTimer::singleShot(0, this, [this] { finish({}); });
    }

private:
    void read()
    {
        if (answer_->given())
            return;
        output_ += process_->readAllStandardOutput();
        if (output_.size() > maxBodyBytes_ + framingBytes)
            finish({});
    }

    // Answers, then goes once the helper has: a helper still running is killed.
    void finish(HttpsResponse response)
    {
        if (answer_->given())
            return;
        answer_->give(std::move(response));
        process_->disconnect(this);
        if (process_->state() == QProcess::NotRunning) {
            deleteLater();
            return;
        }
        connect(process_, &QProcess::finished, this, &QObject::deleteLater);
        process_->kill();
    }

    HttpsAnswer *answer_;
    const qint64 maxBodyBytes_;
    QProcess *process_;
    QByteArray output_;
};

} // namespace

ProcessHttpsClient::Helper ProcessHttpsClient::shipped()
{
    return {privateFile(QString::fromLatin1(httpsHelper::programName)), {}};
}

ProcessHttpsClient::ProcessHttpsClient(Helper helper, QByteArray extraAuthorities,
                                       std::chrono::milliseconds startAllowance)
    : helper_(std::move(helper))
    , extraAuthorities_(std::move(extraAuthorities))
    , startAllowance_(startAllowance)
    , running_(std::make_unique<QObject>())
{
    // Requests still running when the loop ends are answered while the application and
    // its services still exist.
    if (const auto *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, running_.get(), [this] {
            quit_ = true;
            endAll();
        });
}

ProcessHttpsClient::~ProcessHttpsClient()
{
    endAll();
}

void ProcessHttpsClient::endAll()
{
    const QObjectList runs = running_->children();
    qDeleteAll(runs);
}

void ProcessHttpsClient::get(const HttpsRequest &request, Done done)
{
    // No loop is left to answer on later.
    if (quit_) {
        done({});
        return;
    }
    auto *run = new HelperRun(std::move(done), request.maxBodyBytes, running_.get());
    if (helper_.program.isEmpty() || request.url.scheme() != u"https") {
        run->refuse();
        return;
    }
    run->start(helper_, httpsHelper::encode({request, extraAuthorities_}),
               request.timeout + startAllowance_);
}

} // namespace platform
