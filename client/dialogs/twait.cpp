/*
 * Runs a step on a worker thread while the user-interface thread keeps an event loop and the wait
 * form alive. Exceptions end in a logged message box and a false result. Stop requests reach the
 * current worker through a pointer that, like the stop handler, is shared by all waits and guarded
 * by one mutex.
 */
#include "twait.h"

#include "dailylog.h"
#include "msgbox.h"
#include "tfrmwzwait1.h"

#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>

namespace {

// The worker of the wait that runs now, for RequestTermination.
std::mutex runningMutex;
QThread* runningWorker = nullptr;
std::function<void()> stopHandler;

void setRunningWorker(QThread* worker) {
    const std::lock_guard<std::mutex> lock(runningMutex);
    runningWorker = worker;
}

// Shows a failed step's message and logs it; runs on the worker, the box on the user-interface thread.
void reportFailure(const QString& message) {
    WriteLog(message.toStdString());
    MsgBox(MsgDefault::Ok, message, MsgType::Error, MsgButtons::Ok);
}

} // namespace

TWait::TWait(const QString& content) : form_(std::make_unique<TFrmWzWait1>()) {
    form_->SetContent(content);
    form_->FitWidthTo(content);
}

TWait::~TWait() = default;

TWait& TWait::SetContent(const QString& content) {
    TFrmWzWait1* form = form_.get();
    // A blocking queued call to the own thread would wait for itself forever, hence the direct
    // call.
    if (QThread::currentThread() == form->thread())
        form->SetContent(content);
    else
        QMetaObject::invokeMethod(
            form, [form, content] { form->SetContent(content); }, Qt::BlockingQueuedConnection);
    return *this;
}

bool TWait::Start1(const std::function<void()>& process) {
    QEventLoop loop;
    std::atomic_bool finished = false;
    bool failed = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            process();
        } catch (const std::exception& error) {
            failed = true;
            reportFailure(QString::fromUtf8(error.what()));
        } catch (...) {
            failed = true;
            reportFailure(QStringLiteral("Lỗi không xác định khi đang thực hiện."));
        }
        // Set after any failure report, since that message box needs the loop below to be shown.
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }));

    form_->setWindowModality(Qt::ApplicationModal);
    form_->show();
    setRunningWorker(worker.get());
    worker->start();
    // A step that ends before the loop runs has already queued the quit, or set finished before this test.
    if (!finished)
        loop.exec();
    // The worker uses this function's locals by reference, so it must have ended before they go;
    // after that, failed can be read without a lock.
    worker->wait();
    setRunningWorker(nullptr);
    form_->hide();
    return !failed;
}

void TWait::RequestTermination() {
    std::function<void()> handler;
    {
        const std::lock_guard<std::mutex> lock(runningMutex);
        if (!runningWorker)
            return;
        // Only sets a flag; the step stops when it checks for it.
        runningWorker->requestInterruption();
        handler = stopHandler;
    }
    // Called outside the lock, so the handler may itself call SetStopHandler without a deadlock.
    if (handler)
        handler();
}

void TWait::SetStopHandler(std::function<void()> handler) {
    const std::lock_guard<std::mutex> lock(runningMutex);
    // Stays in force for later waits until replaced; an empty handler leaves just the interruption
    // request.
    stopHandler = std::move(handler);
}
