#pragma once
#include "msgbox.h"

#include <QApplication>
#include <QWidget>

#include <vector>

// Answers every MsgBox while it lives, with a fixed result, and keeps what would have been shown, so that
// a test runs code that asks or warns without a modal box. Also notes which modal window was up then.
class MsgBoxRecorder {
public:
    explicit MsgBoxRecorder(int answer = MsgResult::Ok) {
        previous_ = SetMsgBoxHandler([this, answer](const MsgBoxRequest& request) {
            requests.push_back(request);
            QWidget* modal = QApplication::activeModalWidget();
            modalWindows.push_back(modal ? modal->objectName() : QString());
            return answer;
        });
    }
    ~MsgBoxRecorder() { SetMsgBoxHandler(previous_); }
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    std::vector<MsgBoxRequest> requests;
    std::vector<QString> modalWindows;

private:
    MsgBoxHandler previous_;
};
