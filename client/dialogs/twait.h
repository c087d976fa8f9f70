#pragma once
#include <QString>

#include <functional>
#include <memory>

class TFrmWzWait1;

// Runs a long step (connecting, fetching report data, receiving, checking, restoring) on a worker thread
// behind a modal wait form with the caller's text, and returns when the step has ended:
//   TWait wait("Đang thực hiện lấy số liệu...");
//   if (!wait.Start1([&] { client.GetMultiQueryData(tables); }))
//       return; // already shown to the user
// The step reaches forms and controls only through SetContent and MsgBox, which hand over to the
// user-interface thread; data it fills is read by the caller after Start1 has returned. Create and start
// on the user-interface thread; one wait runs at a time.
class TWait {
public:
    explicit TWait(const QString& content);
    ~TWait();
    TWait(const TWait&) = delete;
    TWait& operator=(const TWait&) = delete;

    // Changes the text of the wait form; callable from the step's worker.
    TWait& SetContent(const QString& content);

    // Runs process behind the wait form. True when it returned normally. When it threw, its message has
    // been shown through MsgBox (while the form was still up) and written to the daily log, and the result
    // is false: the caller stops without showing anything more.
    [[nodiscard]] bool Start1(const std::function<void()>& process);

    // Asks the step that runs now to stop (Esc on the wait form): QThread::currentThread()->
    // isInterruptionRequested() turns true on its worker, and the stop handler runs, which asks the server to
    // stop the step's statements. A step that checks either may end early; nothing happens when no wait runs.
    static void RequestTermination();
    // What a stop does besides the worker's flag (the data module: cancel the session's running statements).
    // Runs on the thread that asks for the stop; it must return at once. An empty function removes it.
    static void SetStopHandler(std::function<void()> handler);

private:
    std::unique_ptr<TFrmWzWait1> form_;
};
